/*
 * Parses arbitrary bytes as hive text under HKEY_CURRENT_USER, formats what was read, then parses
 * and formats that text again. An Error from the parser counts as refused input.
 */
#include "common/error.h"
#include "platform/registry/hive_text.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// A hive file: read, and what was read written and read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString root = QStringLiteral("HKEY_CURRENT_USER");
    try {
        const quelm::HiveContents contents = quelm::parseHiveText(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), root,
            QStringLiteral("fuzz.reg"));
        const QByteArray written = quelm::formatHiveText(contents, root);
        const QByteArray again = quelm::formatHiveText(
            quelm::parseHiveText(written, root, QStringLiteral("again")), root);
        // Text the formatter wrote must format the same once read back; any difference stops the
        // process.
        if (again != written) {
            __builtin_trap();
        }
    } catch (const quelm::Error&) {
    }
    return 0;
}
