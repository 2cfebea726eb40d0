#include "ini/IniFile.h"

#include "sys/Exception.h"
#include "sys/FileError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace ini {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

struct Line {
    QByteArray text;        // without its line break
    QByteArray terminator;  // "\r\n", "\n" or empty for a last line without one
};

// The file as raw lines, so that lines we do not change are written back byte for byte.
struct Document {
    bool utf8 = false;  // else Windows-1252
    bool bom = false;   // a UTF-8 file that starts with the byte-order mark keeps it
    std::vector<Line> lines;
    std::vector<QString> texts;  // each line decoded once, as loaded

    QString decode(const QByteArray& bytes) const
    {
        QStringDecoder decoder(utf8 ? "UTF-8" : "windows-1252");
        return decoder(bytes);
    }

    QByteArray encode(const QString& text, const QString& path) const
    {
        QStringEncoder encoder(utf8 ? "UTF-8" : "windows-1252");
        QByteArray bytes = encoder(text);
        if (encoder.hasError())
            throw sys::Exception(QStringLiteral("O texto \"%1\" não pode ser gravado em %2: há caracteres que o "
                                                "arquivo não representa.")
                                     .arg(text, path));
        return bytes;
    }

    QByteArray newLineBreak() const
    {
        for (const Line& line : lines)
            if (!line.terminator.isEmpty())
                return line.terminator;
        return QByteArrayLiteral("\r\n");
    }
};

// A file saved by an editor in UTF-8 without a byte-order mark: its accents are
// valid multi-byte sequences, which Windows-1252 text with accents almost never is.
bool isMultiByteUtf8(const QByteArray& bytes)
{
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);  // decoding is what finds an invalid sequence
    return !decoder.hasError();
}

Document load(const QString& path)
{
    Document doc;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return doc;
    QByteArray bytes = file.readAll();
    doc.bom = bytes.startsWith(utf8Bom);
    if (doc.bom)
        bytes.remove(0, utf8Bom.size());
    doc.utf8 = doc.bom || isMultiByteUtf8(bytes);
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) {
            doc.lines.push_back({bytes.mid(start), {}});
            break;
        }
        const bool crlf = end > start && bytes.at(end - 1) == '\r';
        doc.lines.push_back({bytes.mid(start, end - start - (crlf ? 1 : 0)), crlf ? "\r\n" : "\n"});
        start = end + 1;
    }
    doc.texts.reserve(doc.lines.size());
    for (const Line& line : doc.lines)
        doc.texts.push_back(doc.decode(line.text));
    return doc;
}

bool sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

struct Entry {
    QString key;
    QString value;
};

std::optional<Entry> entryOf(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    return Entry{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

// One pair of surrounding double quotes is dropped, as the classic profile functions do.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// Where a key stands: its section's lines [first, end) and the key's line, if any.
struct Location {
    std::optional<size_t> sectionLine;
    size_t sectionEnd = 0;
    std::optional<size_t> keyLine;
    QString value;
};

Location locate(const Document& doc, const QString& section, const QString& key)
{
    Location at;
    for (size_t i = 0; i < doc.lines.size(); ++i) {
        const QString& line = doc.texts[i];
        if (const auto name = sectionName(line)) {
            if (at.sectionLine)
                break;  // the first matching section is the one that counts
            if (sameName(*name, section))
                at.sectionLine = i;
            continue;
        }
        if (!at.sectionLine)
            continue;
        if (!line.trimmed().isEmpty())
            at.sectionEnd = i + 1;
        const auto entry = entryOf(line);
        if (entry && !at.keyLine && sameName(entry->key, key)) {
            at.keyLine = i;
            at.value = entry->value;
        }
    }
    if (at.sectionLine && at.sectionEnd == 0)
        at.sectionEnd = *at.sectionLine + 1;
    return at;
}

QByteArray bytesOf(const Document& doc)
{
    QByteArray bytes = doc.bom ? utf8Bom : QByteArray();
    for (const Line& line : doc.lines)
        bytes += line.text + line.terminator;
    return bytes;
}

// The new text goes to a temporary file beside the old one, which replaces it only
// once every byte was written: a full disk or any other failure leaves the old file
// as it was. There is no direct-write fallback, since that would write over it.
void save(const QString& path, const Document& doc)
{
    const bool existed = QFile::exists(path);
    const QFileDevice::Permissions permissions =
        existed ? QFile::permissions(path) : (QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = bytesOf(doc);
    QSaveFile file(path);
    const auto failure = [&] {
        const int number = sys::fileErrorNumber(file);
        return sys::FileError(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(path, sys::fileErrorReason(file, number)),
            number);
    };
    // Unbuffered and to the last byte: a buffered write succeeds on a full disk, and a
    // short write carries no reason, while the write after it does.
    errno = 0;
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qint64 done = 0; written && done < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        written = n > 0;
        done += n;
    }
    if (!written || file.error() != QFileDevice::NoError) {
        const sys::FileError error = failure();
        file.cancelWriting();
        throw error;
    }
    errno = 0;
    if (!file.commit())
        throw failure();
    QFile::setPermissions(path, permissions);
}

} // namespace

struct IniFile::Snapshot {
    Document doc;
};

IniFile::IniFile(QString path) : path_(std::move(path)) {}

IniFile::~IniFile() = default;

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (!read_)
        read_ = std::make_unique<const Snapshot>(Snapshot{load(path_)});
    const Document& doc = read_->doc;
    const Location at = locate(doc, section, key);
    return at.keyLine ? unquoted(at.value) : defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    read_.reset();
    Document doc = load(path_);
    const Location at = locate(doc, section, key);
    const QByteArray entry = doc.encode(key.trimmed() + QLatin1Char('=') + value, path_);
    const QByteArray lineBreak = doc.newLineBreak();
    if (at.keyLine) {
        doc.lines[*at.keyLine].text = entry;
    } else {
        if (!doc.lines.empty() && doc.lines.back().terminator.isEmpty())
            doc.lines.back().terminator = lineBreak;
        if (at.sectionLine) {
            doc.lines.insert(doc.lines.begin() + qsizetype(at.sectionEnd), Line{entry, lineBreak});
        } else {
            doc.lines.push_back({doc.encode(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), path_),
                                 lineBreak});
            doc.lines.push_back({entry, lineBreak});
        }
    }
    save(path_, doc);
}

} // namespace ini
