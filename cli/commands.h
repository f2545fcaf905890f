#pragma once

#include <QStringList>

namespace quelm::cli {

// Exit statuses of every subcommand.
enum ExitStatus { kDone = 0, kDoneWithRefusals = 1, kStopped = 2 };

// Each subcommand receives the words after its own name.
using CommandHandler = int (*)(const QStringList& arguments);

struct Command {
    const char* name;
    const char* usage;
    CommandHandler run;
};

}  // namespace quelm::cli
