#pragma once

#include "link/run_preview.h"

#include <QJsonObject>
#include <QTextStream>

namespace quelm::cli {

// `pass --dry-run --json`: "lines", "untouched" and "summary".
QJsonObject previewJson(const link::RunPreview& preview);

// `pass --dry-run`: one line per line of the file, the untouched lines, then the summary.
void printPreview(QTextStream& out, const link::RunPreview& preview);

}  // namespace quelm::cli
