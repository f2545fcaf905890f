#include "common/error.h"
#include "common/windows1252.h"
#include "link/line_parser.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

// The lines of a payroll export file, as a pass reads them, with the default field positions.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = quelm::fromWindows1252(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : text.split(lineEnd)) {
        try {
            quelm::link::ParseLine(line, {});
        } catch (const quelm::Error&) {
        }
    }
    return 0;
}
