// Makes the demonstration's Quelm data folder for the day of the tests once, when they are built,
// for each test to copy: making it is the slow part. make_demo_data_folder FOLDER
#include "common/error.h"
#include "demo/demo_data_folder.h"
#include "tests/demo/demo_day.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_data_folder FOLDER\n");
        return 2;
    }
    try {
        quelm::demo::makeDemoDataFolder(QFile::decodeName(argv[1]), quelm::demo::testing::kDemoDay);
    } catch (const quelm::Error& error) {
        std::fprintf(stderr, "error: %s\n", error.text().toLocal8Bit().constData());
        return 2;
    }
    return 0;
}
