// The tables of the documentation render as tables: each one is a header, a delimiter row and
// rows with as many cells as the header ("\|" is a bar inside a cell). A row cut off from its
// table by a paragraph, or a bar left bare in a cell, would show as plain text or a broken row.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace quelm::testing {
namespace {

// The cells of a table line, by its unescaped bars.
int cellCount(const QString& line) {
    QString bare = line.trimmed();
    bare.remove(QStringLiteral("\\|"));
    return static_cast<int>(bare.count(QLatin1Char('|'))) - 1;
}

// One line per fault: "FILE:LINE: what".
QStringList tableFaults(const QString& file) {
    QFile doc(file);
    if (!doc.open(QIODevice::ReadOnly)) {
        return {file + QStringLiteral(": cannot be read")};
    }
    static const QRegularExpression delimiter(QStringLiteral(R"(^\|(\s*:?-+:?\s*\|)+\s*$)"));
    const QStringList lines = QString::fromUtf8(doc.readAll()).split(QLatin1Char('\n'));
    QStringList faults;
    int header = -1;
    bool fenced = false;
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        fenced = line.startsWith(QStringLiteral("```")) ? !fenced : fenced;
        if (fenced || !line.startsWith(QLatin1Char('|'))) {
            header = -1;
            continue;
        }
        const QString where =
            QStringLiteral("%1:%2: ").arg(QFileInfo(file).fileName()).arg(index + 1);
        if (header < 0) {
            header = index;
            if (index + 1 >= lines.size() ||
                !delimiter.match(lines.at(index + 1).trimmed()).hasMatch()) {
                faults.append(where +
                              QStringLiteral("table rows without a header and delimiter row"));
            }
        } else if (cellCount(line) != cellCount(lines.at(header))) {
            faults.append(where + QStringLiteral("%1 cells where the header has %2")
                                      .arg(cellCount(line))
                                      .arg(cellCount(lines.at(header))));
        }
    }
    return faults;
}

TEST(DocTablesTest, EveryTableOfTheDocumentationRendersWhole) {
    const QDir source(QStringLiteral(QUELM_SOURCE_DIR));
    QStringList files{source.filePath(QStringLiteral("README.md"))};
    for (const QString& name :
         QDir(source.filePath(QStringLiteral("docs"))).entryList({QStringLiteral("*.md")})) {
        files.append(source.filePath(QStringLiteral("docs/") + name));
    }
    QStringList faults;
    for (const QString& file : files) {
        faults.append(tableFaults(file));
    }
    EXPECT_EQ(faults, QStringList());
}

}  // namespace
}  // namespace quelm::testing
