#pragma once

#include <QString>

class QWidget;

namespace kestova {

// Hands a program name or an address to the desktop. What happens then is the desktop's
// business: the result is not reported.
class Shell {
public:
    virtual ~Shell() = default;
    // "calc.exe" starts the desktop's calculator; anything else is opened as an address.
    // `parent` is the window the request comes from (nullptr: the application itself).
    virtual void Open(const QString& target, QWidget* parent) = 0;
};

inline constexpr const char* kCalculator = "calc.exe";

class SystemShell : public Shell {
public:
    void Open(const QString& target, QWidget* parent) override;
};

}  // namespace kestova
