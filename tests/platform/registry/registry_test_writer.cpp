// Usage: registry_test_writer FOLDER PREFIX COUNT
// Writes COUNT string values named PREFIX0, PREFIX1, ... under HKEY_CURRENT_USER\SOFTWARE\Shared
// of the registry in FOLDER, one change at a time.
#include "common/error.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: registry_test_writer FOLDER PREFIX COUNT\n", stderr);
        return 2;
    }
    const QString key = QStringLiteral("SOFTWARE\\Shared");
    quelm::Registry registry(arguments.at(1));
    try {
        registry.createKey(quelm::Hive::CurrentUser, key);
        const int count = arguments.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            const QString name = arguments.at(2) + QString::number(i);
            registry.writeString(quelm::Hive::CurrentUser, key, name, name);
        }
    } catch (const quelm::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
