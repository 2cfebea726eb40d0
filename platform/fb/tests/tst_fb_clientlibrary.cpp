#include "fb/ClientLibrary.h"
#include "fb/Database.h"
#include "fb/Error.h"

#include <QTest>

#include <csignal>

namespace {

void ignoreSignal(int) { }

using Handler = void (*)(int);

Handler handlerOf(int number)
{
    struct sigaction current { };
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

}  // namespace

// The client library sets its own end-signal handlers once, on the first attachment it
// is asked for; a program that has it do so first keeps the handlers it installs later.
class TestClientLibrary : public QObject {
    Q_OBJECT

private slots:
    void handlersInstalledAfterItStayThroughAttachments()
    {
        const Handler before[] = {handlerOf(SIGINT), handlerOf(SIGTERM)};  // the test library's own
        fb::initializeClientLibrary();
        QVERIFY2(handlerOf(SIGINT) != before[0] && handlerOf(SIGTERM) != before[1],
                 "the client library set no handlers of its own");

        struct sigaction ours { };
        ours.sa_handler = ignoreSignal;
        for (int number : {SIGINT, SIGTERM})
            ::sigaction(number, &ours, nullptr);
        fb::Database database;
        database.setDatabaseName(QStringLiteral("/nonexistent/folder/none.fdb"));
        QVERIFY_THROWS_EXCEPTION(fb::Error, database.open());
        for (int number : {SIGINT, SIGTERM})
            QVERIFY(handlerOf(number) == &ignoreSignal);
    }
};

QTEST_GUILESS_MAIN(TestClientLibrary)
#include "tst_fb_clientlibrary.moc"
