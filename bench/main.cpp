// The record path measured as ratios within one run: see bench/README.md.

#include "BenchDatabase.h"
#include "BrowserSession.h"
#include "Measure.h"
#include "OtherClients.h"
#include "RawClient.h"
#include "ReferenceFetch.h"
#include "sys/Formats.h"

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace bench;

// Where PreparedTable is told to keep the bench database.
constexpr const char* BenchFolder = "/var/tmp/tablaro-bench";
// Reading every memo as a blob costs about twenty times the inline reading: those
// two fetches run only on tables up to this size.
constexpr std::int64_t BlobFetchesUpTo = 100'000;

// In the order of the report.
const std::vector<std::string> FetchOperations = {"fetch_raw",  "fetch_raw_utf8", "fetch_blobs",
                                                  "isql_fetch", "qibase_fetch"};
// These names also decide whether a browser session is created at all. The running order differs:
// Round does the exports before sum_money, and the filter last.
const std::vector<std::string> BrowserOperations = {"open",   "size_columns",    "sort_text",   "sort_two",
                                                    "locate", "sum_money", "find_document", "filter_contains", "export_html", "export_txt",
                                                    "copy_clipboard"};

// Serves both as the list of names --only accepts and as the order of the printed lines.
std::vector<std::string> AllOperations()
{
    std::vector<std::string> all = FetchOperations;
    all.insert(all.end(), BrowserOperations.begin(), BrowserOperations.end());
    return all;
}

struct Options {
    std::int64_t rows = 1'000'000;
    int repetitions = 3;
    // Empty: every operation. Otherwise these alone (for profiling one of them),
    // with the reference and, for those that need the cached records, open.
    std::set<std::string> only;

    // An empty set means no restriction, so with no --only every name is wanted.
    bool Wants(const std::string& op) const { return only.empty() || only.count(op) > 0; }
    // With --only locate this is true, and the session is built and opened; with --only isql_fetch
    // it is false, and the program's own objects are never created.
    bool WantsBrowser() const
    {
        return std::any_of(BrowserOperations.begin(), BrowserOperations.end(),
                           [this](const std::string& op) { return Wants(op); });
    }
};

// Ends the process with status 2, which tells a bad command line from a failed run, where main
// returns 1. Being noreturn, it lets the parsers go on without an else.
[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: bench/run [--rows N] [--repeat K] [--only OP,OP...]\n"
                         "       defaults: 1000000 rows, 3 repetitions, every operation\n");
    std::exit(2);
}

// Splits at commas without trimming, so "open, locate" is rejected for the space. An empty text
// splits into one empty name, which is unknown too: the result is never empty, which would have
// meant every operation. Repeated names collapse in the set.
std::set<std::string> OperationList(const QString& text)
{
    std::set<std::string> ops;
    const std::vector<std::string> known = AllOperations();
    for (const QString& op : text.split(QLatin1Char(','))) {
        if (std::find(known.begin(), known.end(), op.toStdString()) == known.end())
            Usage();
        ops.insert(op.toStdString());
    }
    return ops;
}

// Reads name and value in pairs, starting after the program's name: "--rows 5000 --repeat 5" gives
// 5000 rows and 5 repetitions. When an option is repeated, its last value stands.
Options ParsedOptions(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments[i];
        // Each option needs a value, so a lone last word, "--help" included, prints the usage.
        if (i + 1 >= arguments.size())
            Usage();
        if (name == QLatin1String("--only")) {
            options.only = OperationList(arguments[++i]);
            continue;
        }
        bool number = false;
        const qlonglong value = arguments[++i].toLongLong(&number);
        // `number` is false for text that is not an integer and for one too large for 64 bits;
        // zero and negatives fall to the second test.
        if (!number || value < 1)
            Usage();
        // The largest row count accepted is 2147483646, one below the 32-bit maximum. A value out
        // of range falls through to Usage, just as an unknown name does.
        if (name == QLatin1String("--rows") && value < std::numeric_limits<std::int32_t>::max())
            options.rows = value;
        else if (name == QLatin1String("--repeat") && value <= 99)
            options.repetitions = int(value);
        else
            Usage();
    }
    return options;
}

// Gives the first three fields of the file, the 1, 5 and 15 minute averages, so that a reader can
// judge how busy the machine was. If the file cannot be read the fields are blank and the run goes
// on.
std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// `what` states the fact that should hold. A failed check travels up to main and ends the run
// before Results::Print, so no ratios are printed from a fetch that lost rows.
void Require(bool condition, const std::string& what)
{
    if (!condition)
        throw std::runtime_error("check failed: " + what);
}

// Every operation once, the reference first, so that a busy moment of the machine
// falls on the reference as much as on the rest.
class Round {
public:
    // Keeps references to the options, table and results, which must outlive the round. The two
    // raw connections are attached here, once, so attaching is not part of the fetch_raw timings.
    Round(const Options& options, const BenchTable& table, const Server& server, Results& results)
        : options_(options), table_(table), results_(results), raw_(server, table.path, RawClient::Open::Attach),
          rawUtf8_(server, table.path, RawClient::Open::Attach, "UTF8"),
          isql_(server, table.path, table.longestMemo)
    {
        // Left empty when not wanted or when the table is too large; Run then tests just the
        // optional.
        if (Wants("qibase_fetch") && withBlobs())
            qibase_.emplace(server, table.path);
        if (options.WantsBrowser())
            browser_.emplace(server, table);
    }

    void Run(bool first)
    {
        FetchTotals reference;
        // Runs even when --only leaves it out, since every printed ratio is over its median.
        Time("fetch_raw", [&] { reference = FetchRaw(raw_, table_.longestMemo); });
        Require(reference.rows == table_.rows, "fetch_raw read every row");
        if (Wants("fetch_raw_utf8")) {
            FetchTotals utf8;
            Time("fetch_raw_utf8", [&] { utf8 = FetchRaw(rawUtf8_, table_.longestMemo); });
            Require(utf8.rows == table_.rows, "fetch_raw_utf8 read every row");
        }
        if (Wants("fetch_blobs") && withBlobs()) {
            FetchTotals blobs;
            Time("fetch_blobs", [&] { blobs = FetchBlobs(raw_); });
            // Comparing memo bytes as well as rows catches a memo cut short by either way of
            // reading, which the row count alone would miss.
            Require(blobs.rows == table_.rows && blobs.memoBytes == reference.memoBytes,
                    "fetch_blobs read the same rows and memos as fetch_raw");
        }
        // The output is thrown away, so there is no count to check; a failing isql throws from
        // run().
        if (Wants("isql_fetch"))
            Time("isql_fetch", [&] { isql_.run(); });
        if (qibase_) {
            std::int64_t rows = 0;
            Time("qibase_fetch", [&] { rows = qibase_->run(); });
            Require(rows == table_.rows, "qibase_fetch read every row");
        }
        if (browser_)
            RunBrowser(*browser_, first);
    }

private:
    // Uses the requested row count, limit included: 100000 rows still run the blob fetches, while
    // the default of 1000000 skips them even when --only names them.
    bool withBlobs() const { return options_.rows <= BlobFetchesUpTo; }
    bool Wants(const std::string& op) const { return options_.Wants(op); }

    template <typename Work>
    void Time(const std::string& op, Work&& work)
    {
        // The work is finished before Add is called, so an operation that throws leaves no sample.
        // Checks are kept outside the timed lambdas.
        results_.Add(op, SecondsOf(work));
    }

    // The order matters. The opening comes first and always, because the other operations work on
    // the records it caches; the filter comes last, because it leaves fewer rows than the checks
    // before it expect.
    void RunBrowser(BrowserSession& browser, bool first)
    {
        MeasureOpen(browser);
        if (Wants("size_columns"))
            Time("size_columns", [&] { browser.SizeColumns(); });
        if (Wants("sort_text"))
            MeasureOrder(browser, "sort_text", QStringLiteral("NOME"), first);
        if (Wants("sort_two"))
            MeasureOrder(browser, "sort_two", QStringLiteral("CIDADE;NOME"), first);
        if (Wants("locate")) {
            // A sort may have run just before. Back in the order of fetch the last row is at the
            // end, so Locate has the whole table to pass and RecNo must equal RecordCount.
            browser.SetOrder(QString());
            bool found = false;
            Time("locate", [&] { found = browser.LocateLastRow(); });
            Require(found && browser.RecNo() == browser.RecordCount(), "locate found the last row");
        }
        MeasureExports(browser);
        if (Wants("sum_money")) {
            QString sum;
            Time("sum_money", [&] { sum = browser.SumMoney(); });
            Require(sum.startsWith(QStringLiteral("R$ ")), "sum_money wrote a money text");
        }
        if (Wants("find_document")) {
            browser.SetOrder(QString());
            int found = -1;
            Time("find_document", [&] { found = browser.FindDocument(); });
            // Positions count from 0 here, while RecNo above is compared with the full count: in a
            // table of 1000 rows the expected answer is 999. A match on any earlier row fails the
            // check.
            Require(found == browser.RecordCount() - 1, "find_document found the last row alone");
        }
        if (Wants("filter_contains")) {
            Time("filter_contains", [&] { browser.FilterContains(); });
            // The expected count comes with the prepared table, so the filter is checked against a
            // figure obtained outside the browser.
            Require(browser.RecordCount() == table_.filterMatches, "filter_contains kept the matching rows");
        }
    }

    // Over every row in the order of fetch, before the filter leaves fewer.
    void MeasureExports(BrowserSession& browser)
    {
        browser.SetOrder(QString());
        // The HTML report has a line per cell of its six columns and two more per row;
        // the text report a line per row and the titles (memos add their own line breaks).
        if (Wants("export_html")) {
            Time("export_html", [&] { browser.ExportHtml(); });
            // For 1000 rows at least 8000 lines are expected here, and at least 1001 in the text
            // report and the clipboard. The tests are lower bounds because line breaks inside
            // memos add more.
            Require(browser.ReportLines(QStringLiteral("html")) >= 8 * table_.rows, "export_html wrote every row");
        }
        if (Wants("export_txt")) {
            Time("export_txt", [&] { browser.ExportTxt(); });
            Require(browser.ReportLines(QStringLiteral("txt")) >= table_.rows + 1, "export_txt wrote every row");
        }
        if (Wants("copy_clipboard")) {
            Time("copy_clipboard", [&] { browser.CopyToClipboard(); });
            Require(browser.ClipboardLines() >= table_.rows + 1, "copy_clipboard copied every row");
        }
    }

    // Records the time of the opening and how far resident memory rose above its level just
    // before. With 100 MB resident before and a peak of 700 MB, the sample is 600 MB.
    void MeasureOpen(BrowserSession& browser)
    {
        // Must come before StartPeak: the records of the previous repetition have to be gone
        // before the baseline is taken, or their memory would hide part of what this opening
        // needs.
        browser.PrepareOpen();
        memory::StartPeak();
        const std::int64_t before = memory::ResidentBytes();
        Time("open", [&] { browser.OpenTable(); });
        results_.AddMemory(memory::PeakResidentBytes() - before);
        Require(browser.RecordCount() == table_.rows, "open cached every row");
    }

    void MeasureOrder(BrowserSession& browser, const std::string& op, const QString& fields, bool check)
    {
        // Untimed. Each sort then starts from the order of fetch; otherwise sort_two would start
        // from rows already ordered by NOME, and later repetitions from rows already in the wanted
        // order.
        browser.SetOrder(QString());
        Time(op, [&] { browser.SetOrder(fields); });
        // Asked for in the first repetition alone; the later ones sort the same rows by the same
        // fields.
        if (check)
            Require(browser.OrderedByLetters(fields), op + " put the records in alphabetical order");
    }

    const Options& options_;
    const BenchTable& table_;
    Results& results_;
    RawClient raw_;
    RawClient rawUtf8_;
    IsqlFetch isql_;
    // An empty optional means that its operations are left out of this run.
    std::optional<QibaseFetch> qibase_;
    std::optional<BrowserSession> browser_;
};

// Prepares the table, runs the rounds and prints the medians once all of them have passed their
// checks. Progress goes to standard error, so standard output holds just the "#" lines and the
// results.
int Run(const Options& options)
{
    const Server server = LocalServer();
    const BenchTable table = PreparedTable(server, BenchFolder, options.rows, std::cerr);
    std::printf("# rows=%lld repetitions=%d (median of each) database=%s\n", static_cast<long long>(table.rows),
                options.repetitions, table.path.c_str());
    std::printf("# %s: %lld bytes\n", RawSizeDefinition, static_cast<long long>(table.rawBytes));
    std::printf("# load average at start: %s\n", LoadAverage().c_str());
    // Pushes the heading out before the long measuring starts, as standard output is buffered when
    // it goes to a file or a pipe.
    std::fflush(stdout);

    Results results;
    Round round(options, table, server, results);
    // A single Round serves all repetitions, so its connections and browser session are reused;
    // the first one also checks the sort orders.
    for (int r = 0; r < options.repetitions; ++r) {
        std::cerr << "# repetition " << r + 1 << " of " << options.repetitions << '\n';
        round.Run(r == 0);
    }
    results.Print(AllOperations(), "fetch_raw", table.rows, table.rawBytes);
    std::printf("# load average at end: %s\n", LoadAverage().c_str());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The browser's grid is measured offscreen, whatever display there is.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable above has to
    // be set by then. Qt also takes its own options out of the arguments before ParsedOptions sees
    // them.
    QApplication application(argc, argv);
    const Options options = ParsedOptions(QCoreApplication::arguments());
    // The program's regional formats, as its main window sets them at start.
    sys::formats().apply(QLatin1Char(','), QStringLiteral("dd/MM/yyyy"));
    // Failed checks, ClientError and other standard exceptions end here as one line on standard
    // error and status 1.
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 1;
    }
}
