#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quelm::profile {

// The lines of one ini file, looked up and changed as the Windows profile functions do. Lines
// that are neither a section header nor a key (comments, blanks) are kept as they stand.
class ProfileText {
public:
    // Lines end LF or CR LF.
    static ProfileText parse(const QString& text);
    // Lines end CR LF, the last one too.
    QString format() const;

    // The value of the first matching key of the first matching section; nullopt when missing.
    std::optional<QString> value(const QString& section, const QString& key) const;
    // Changes the first matching key's value in place, or adds the key at the end of the section,
    // or the section with the key at the end of the text.
    void setValue(const QString& section, const QString& key, const QString& value);

    const QStringList& lines() const { return lines_; }

private:
    struct Range {
        qsizetype header = -1;  // the section's header line; -1 when missing
        qsizetype end = 0;      // one past its last line
    };
    Range findSection(const QString& section) const;
    // The index of the key's line inside the section; -1 when missing.
    qsizetype findKey(const Range& range, const QString& key) const;

    QStringList lines_;
};

// Whether a name or value can be written without breaking the file's lines; the reason when not.
std::optional<QString> unwritableReason(const QString& section, const QString& key,
                                        const QString& value);

}  // namespace quelm::profile
