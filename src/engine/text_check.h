// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace kestova {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF).
bool IsUtf8(std::string_view text);

// The text with every control character shown as an escape, so a message cannot cut itself
// short at a NUL byte or send a control sequence to a terminal: NUL as \0, the others as \xHH.
std::string EscapeControls(std::string_view text);

}  // namespace kestova
