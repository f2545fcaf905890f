/*
 * Keeps an ini file as a list of lines without their endings and works on them by index.
 * findSection finds a section's header and the line where the next header begins, findKey searches
 * only inside that range, and value and setValue build on both. setValue rewrites or inserts one
 * line, so comments, blanks and other keys stay as they were. unwritableReason refuses names and
 * values that would break or misplace a line.
 */
#include "platform/profile/profile_text.h"

namespace quelm::profile {

namespace {

bool isSectionHeader(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char('['));
}

QString sectionName(const QString& trimmed) {
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    // Without a closing bracket the name runs to the end of the line; "[Main]" gives mid(1, 4),
    // "Main".
    return trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

bool isComment(const QString& trimmed) {
    return trimmed.startsWith(QLatin1Char(';'));
}

// The key of a "key=value" line; nullopt for any other line.
std::optional<QString> keyOf(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || isComment(trimmed) || isSectionHeader(trimmed)) {
        return std::nullopt;
    }
    // A line starting with '=' gives an empty key, not nullopt.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        return std::nullopt;
    }
    return line.left(equals).trimmed();
}

QString valueOf(const QString& line) {
    // At least two characters are needed, so a lone '"' is not taken as both opening and closing
    // quote.
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
        value.endsWith(QLatin1Char('"'))) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString& left, const QString& right) {
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

ProfileText ProfileText::parse(const QString& text) {
    ProfileText result;
    if (text.isEmpty()) {
        return result;
    }
    result.lines_ = text.split(QLatin1Char('\n'));
    // Splitting "a\r\n" gives "a\r" and an empty item; dropping it keeps format() from adding a
    // blank line on each round trip.
    if (result.lines_.last().isEmpty()) {
        result.lines_.removeLast();  // the text ended with a line break
    }
    for (QString& line : result.lines_) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return result;
}

QString ProfileText::format() const {
    QString text;
    for (const QString& line : lines_) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}

ProfileText::Range ProfileText::findSection(const QString& section) const {
    Range range;
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString trimmed = lines_.at(i).trimmed();
        if (!isSectionHeader(trimmed)) {
            continue;
        }
        // The next header of any name ends the found section, so a later section of the same name
        // is never reached.
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(sectionName(trimmed), section.trimmed())) {
            range.header = i;
        }
    }
    range.end = lines_.size();
    return range;
}

qsizetype ProfileText::findKey(const Range& range, const QString& key) const {
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const std::optional<QString> lineKey = keyOf(lines_.at(i));
        if (lineKey && sameName(*lineKey, key.trimmed())) {
            return i;
        }
    }
    return -1;
}

std::optional<QString> ProfileText::value(const QString& section, const QString& key) const {
    const Range range = findSection(section);
    if (range.header < 0) {
        return std::nullopt;
    }
    const qsizetype line = findKey(range, key);
    if (line < 0) {
        return std::nullopt;
    }
    return valueOf(lines_.at(line));
}

void ProfileText::setValue(const QString& section, const QString& key, const QString& value) {
    const Range range = findSection(section);
    if (range.header < 0) {
        lines_.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
        // The value is not trimmed or quoted here, so "  x " reads back as "x".
        lines_.append(key.trimmed() + QLatin1Char('=') + value);
        return;
    }
    const qsizetype line = findKey(range, key);
    if (line >= 0) {
        // The key keeps the spelling it has in the file.
        lines_[line] = *keyOf(lines_.at(line)) + QLatin1Char('=') + value;
        return;
    }
    // After the section's last line that is not blank, so a blank line before the next section
    // stays where it is.
    qsizetype insertAt = range.end;
    // With the header at 2, a key at 3, a blank at 4 and the next header at 5, insertAt moves from
    // 5 to 4. The loop stops after the header, so an all-blank section gets the key right below
    // it.
    while (insertAt > range.header + 1 && lines_.at(insertAt - 1).trimmed().isEmpty()) {
        --insertAt;
    }
    lines_.insert(insertAt, key.trimmed() + QLatin1Char('=') + value);
}

std::optional<QString> unwritableReason(const QString& section, const QString& key,
                                        const QString& value) {
    // sectionName stops at the first ']', so one inside the name would cut it short.
    if (section.trimmed().isEmpty() || section.contains(QLatin1Char(']')) ||
        hasLineBreak(section)) {
        return QStringLiteral("the section name '%1' cannot be written").arg(section);
    }
    const QString trimmedKey = key.trimmed();
    // A key starting with '[' or ';' would read back as a header or a comment.
    if (trimmedKey.isEmpty() || key.contains(QLatin1Char('=')) || hasLineBreak(key) ||
        isSectionHeader(trimmedKey) || isComment(trimmedKey)) {
        return QStringLiteral("the key name '%1' cannot be written").arg(key);
    }
    if (hasLineBreak(value)) {
        return QStringLiteral("the value of '%1' holds a line break").arg(key);
    }
    return std::nullopt;
}

}  // namespace quelm::profile
