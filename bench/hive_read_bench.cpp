// Reads hives of growing size made of the deepest key paths the registry allows (512 levels),
// each path new from its first level, with a value under every key, and prints the time per byte:
// it stays flat when reading is linear in the file's size. Then a hive of one 8,000-level path,
// which is refused, and how long the refusal takes.

#include "common/error.h"
#include "platform/registry/hive_text.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray deepHive(int paths, int levels) {
    QByteArray text = "Windows Registry Editor Version 5.00\r\n";
    for (int path = 0; path < paths; ++path) {
        QByteArray key = "[HKEY_CURRENT_USER";
        for (int level = 0; level < levels; ++level) {
            key += "\\k" + QByteArray::number(path);
        }
        text += key + "]\r\n\"Value\"=dword:00000001\r\n";
    }
    return text;
}

double millisecondsToRead(const QByteArray& hive) {
    const auto start = Clock::now();
    try {
        quelm::parseHiveText(hive, QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("bench"));
    } catch (const quelm::Error&) {
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
    for (const int paths : {4, 16, 64, 256}) {
        const QByteArray hive = deepHive(paths, 512);
        const double milliseconds = millisecondsToRead(hive);
        std::printf("%4d paths of 512 levels: %9lld bytes read in %8.1f ms, %6.1f ns per byte\n",
                    paths, static_cast<long long>(hive.size()), milliseconds,
                    milliseconds * 1e6 / static_cast<double>(hive.size()));
    }
    const QByteArray tooDeep = deepHive(1, 8000);
    std::printf("one path of 8000 levels: %9lld bytes refused in %8.1f ms\n",
                static_cast<long long>(tooDeep.size()), millisecondsToRead(tooDeep));
    return 0;
}
