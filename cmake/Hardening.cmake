# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian builds its packages with: checked buffer functions, stack protection,
# position-independent executables, and relocations resolved at start and then read-only.
# Sanitizer builds keep their own instrumentation and go without.
option(KESTOVA_HARDENING "Build with Debian's hardening flags" ON)
if(KESTOVA_HARDENING AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  # The checked functions need the optimiser; debug builds go without them.
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                      -Wformat -Werror=format-security
                      $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=2>)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
