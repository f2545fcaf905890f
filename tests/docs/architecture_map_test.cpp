// docs/architecture.md is the newcomer's map: every source folder that builds something, and every
// library and program it builds, is named there in backticks, so that no new room is added to the
// house without being put on the map.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace quelm::testing {
namespace {

// Folders of the tree that build no part of the product.
const QStringList kNotProduct = {
    QStringLiteral("tests"), QStringLiteral("bench"),     QStringLiteral("fuzz"),
    QStringLiteral("docs"),  QStringLiteral("scripts"),   QStringLiteral("cmake"),
    QStringLiteral("out"),   QStringLiteral("packaging"), QStringLiteral("share")};

QString textOf(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// The folders under `folder` (relative to `source`) that hold a CMakeLists.txt.
void collectBuildFolders(const QDir& source, const QString& folder, QStringList& found) {
    const QDir here(source.filePath(folder));
    for (const QString& name : here.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString path = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
        if (folder.isEmpty() &&
            (kNotProduct.contains(name) || name.startsWith(QLatin1String("build")))) {
            continue;
        }
        if (QFile::exists(source.filePath(path + QStringLiteral("/CMakeLists.txt")))) {
            found.append(path);
        }
        collectBuildFolders(source, path, found);
    }
}

TEST(ArchitectureMapTest, TheMapNamesEveryFolderAndTarget) {
    const QDir source(QStringLiteral(QUELM_SOURCE_DIR));
    const QString map = textOf(source.filePath(QStringLiteral("docs/architecture.md")));
    ASSERT_FALSE(map.isEmpty());
    QStringList folders;
    collectBuildFolders(source, QString(), folders);
    ASSERT_GT(folders.size(), 20) << folders.join(' ').toStdString();

    static const QRegularExpression target(
        QStringLiteral(R"(^\s*quelm_(?:library|program|shared_library)\(\s*([A-Za-z0-9_-]+))"),
        QRegularExpression::MultilineOption);
    QStringList unnamed;
    for (const QString& folder : folders) {
        QStringList names{folder};
        auto targets = target.globalMatch(textOf(source.filePath(folder + "/CMakeLists.txt")));
        while (targets.hasNext()) {
            names.append(targets.next().captured(1));
        }
        for (const QString& name : names) {
            if (!map.contains(QLatin1Char('`') + name + QLatin1Char('`'))) {
                unnamed.append(name + QStringLiteral(" (") + folder + QStringLiteral(")"));
            }
        }
    }
    EXPECT_EQ(unnamed, QStringList()) << "name these in docs/architecture.md";
}

}  // namespace
}  // namespace quelm::testing
