/*
 * Exercises the sys functions that create folders and files with a given group and mode, rename
 * files and report failures, using real files on disk. Each case works in a fresh temporary folder
 * that init() puts in place, and reads the resulting group and mode back from the file system. The
 * group cases need a second group to hand files to and skip themselves when there is none.
 */
#include "sys/Exception.h"
#include "sys/FileRights.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <unistd.h>

namespace {

// A group this process may give its own files other than the one they get anyway.
std::optional<gid_t> anotherGroup()
{
    // Root may hand a file to a group id that no group uses, so a fixed number will do; an
    // ordinary owner may pick only a group it belongs to.
    if (geteuid() == 0)
        return gid_t(54321);
    gid_t groups[256];
    // On failure this is -1, so the loop does not run and the calling case skips.
    const int count = getgroups(256, groups);
    for (int i = 0; i < count; ++i)
        if (groups[i] != getegid())
            return groups[i];
    return std::nullopt;
}

// An empty result means nothing was thrown, which then fails the callers' startsWith checks;
// exceptions of other types pass through.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const sys::Exception& e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestFileRights : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> scratch;
    QTemporaryDir& dir() { return *scratch; }

private slots:
    // emplace removes the previous case's folder before making the new one; dir() is valid only
    // after this has run.
    void init() { scratch.emplace(); }
    void missingFolderTakesTheModelsGroupAndMode()
    {
        const std::optional<gid_t> group = anotherGroup();
        if (!group)
            QSKIP("this user belongs to one group only");
        const QString model = dir().filePath("BD");
        const QString backup = dir().filePath("Backup");
        QVERIFY(QDir().mkdir(model));
        QCOMPARE(chown(QFile::encodeName(model).constData(), uid_t(-1), *group), 0);
        sys::setMode(model, 02770);

        sys::makeFolderLike(backup, model);

        QVERIFY(QFileInfo(backup).isDir());
        QCOMPARE(QFileInfo(backup).groupId(), uint(*group));
        QCOMPARE(sys::modeOf(backup), 02770u);
    }

    void existingFolderIsLeftAsItIs()
    {
        const QString folder = dir().filePath("Backup");
        QVERIFY(QDir().mkdir(folder));
        sys::setMode(folder, 0755);
        // The model does not exist, so this passes only if an existing folder is accepted without
        // needing the model.
        sys::makeFolderLike(folder, dir().filePath("no-such-model"));
        QCOMPARE(sys::modeOf(folder), 0755u);
    }

    void groupFileTakesTheFoldersGroup()
    {
        const std::optional<gid_t> group = anotherGroup();
        if (!group)
            QSKIP("this user belongs to one group only");
        const QString folder = dir().filePath("Backup");
        QVERIFY(QDir().mkdir(folder));
        // Only the group changes, as uid -1 keeps the owner; the setgid bit is not set here.
        QCOMPARE(chown(QFile::encodeName(folder).constData(), uid_t(-1), *group), 0);
        const QString file = folder + "/5-3-2010.fbk.gravando";

        sys::createGroupFile(file, 0660);

        QCOMPARE(QFileInfo(file).size(), 0);
        QCOMPARE(QFileInfo(file).groupId(), uint(*group));
        // Creation under a umask of 022 would cut 0660 to 0640, so an exact match shows that the
        // umask does not decide the mode.
        QCOMPARE(sys::modeOf(file), 0660u);
        sys::setMode(file, 0640);
        QCOMPARE(sys::modeOf(file), 0640u);
    }

    // A file already there is never emptied: a backup of that name stays whole.
    void groupFileNeverReplacesAFile()
    {
        const QString file = dir().filePath("5-3-2010.fbk");
        {
            // The inner scope closes the file, so its text is on disk before the call below.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older backup");
        }
        const QString error = errorOf([&] { sys::createGroupFile(file, 0660); });
        QVERIFY2(error.startsWith(file + ": ") && error.contains("File exists"), qPrintable(error));
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("an older backup"));
    }

    void renameOverPutsTheNewFileInPlace()
    {
        const QString file = dir().filePath("5-3-2010.fbk");
        const QString fresh = file + ".gravando";
        for (const auto& [path, text] : {std::pair{file, "old"}, std::pair{fresh, "new"}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        sys::syncFile(fresh);
        sys::renameOver(fresh, file);
        QVERIFY(!QFileInfo::exists(fresh));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        // The first rename used up the source, so this one must fail, and its message names the
        // target, not the source.
        const QString missing = errorOf([&] { sys::renameOver(fresh, file); });
        QVERIFY2(missing.startsWith(file + ": ") && missing.contains("No such file or directory"), qPrintable(missing));
    }

    void failuresCarryThePathAndTheSystemsReason()
    {
        const QString missing = dir().filePath("no/such/folder/x.fbk");
        const QString created = errorOf([&] { sys::createGroupFile(missing, 0660); });
        QVERIFY2(created.startsWith(missing + ": ") && created.contains("No such file or directory"),
                 qPrintable(created));
        const QString made = errorOf([&] { sys::makeFolderLike(dir().filePath("Backup"), dir().filePath("no-model")); });
        QVERIFY2(made.startsWith(dir().filePath("no-model") + ": "), qPrintable(made));
        // The failed call must not leave a half-made folder behind.
        QVERIFY(!QFileInfo::exists(dir().filePath("Backup")));
    }
};

QTEST_GUILESS_MAIN(TestFileRights)
#include "tst_sys_filerights.moc"
