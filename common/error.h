#pragma once

#include <QString>

#include <exception>
#include <string>

namespace quelm {

// A failure carrying the English message text that the user is shown. Entry points catch it at
// their boundary and show text(); nothing lets it cross an exported function.
class Error : public std::exception {
public:
    explicit Error(QString text);

    const QString& text() const noexcept { return text_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString text_;
    std::string utf8_;
};

}  // namespace quelm
