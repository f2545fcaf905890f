// Usage: profile_test_writer FILE PREFIX COUNT
// Writes COUNT keys named PREFIX0, PREFIX1, ... (each with its own name as the value) into
// section "Shared" of the ini file FILE, one change at a time.
#include "common/error.h"
#include "platform/profile/profile_file.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4) {
        std::fputs("usage: profile_test_writer FILE PREFIX COUNT\n", stderr);
        return 2;
    }
    quelm::profile::ProfileFile file(arguments.at(1));
    try {
        const int count = arguments.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            const QString key = arguments.at(2) + QString::number(i);
            file.writeString(QStringLiteral("Shared"), key, key);
        }
    } catch (const quelm::Error& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
