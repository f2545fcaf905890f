#pragma once

#include <QString>

namespace quelm::cli {

// A run whose link settings name no company opens a built-in default path that no company on
// this system has. When `text` cites that path, the line that says so and how to name the
// company; else empty.
QString defaultCompanyNote(const QString& text);

}  // namespace quelm::cli
