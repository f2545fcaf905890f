/*
 * Decides whether a person can be asked, and asks a yes/no question by reading one line from
 * standard input; any answer but y or yes, in any letter case, counts as no.
 */
#include "cli/terminal_question.h"

#include <QTextStream>

#include <unistd.h>

namespace quelm::cli {

bool userCanAnswer(bool assumeYes) {
    return !assumeYes && isatty(STDIN_FILENO) == 1;
}

bool userSaysYes(const QString& question) {
    QTextStream(stderr) << question << " [y/N] " << Qt::flush;
    const QString answer = QTextStream(stdin).readLine().trimmed();
    return answer.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0 ||
           answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

}  // namespace quelm::cli
