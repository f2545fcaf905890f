#pragma once

#include <memory>

class QApplication;

namespace quelm {

// A library that shows windows needs an application object; when its host program has none, one
// lives for the length of the call.
class ApplicationScope {
public:
    ApplicationScope();
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;

private:
    std::unique_ptr<QApplication> owned_;
};

}  // namespace quelm
