/*
 * Opens a Firebird attachment through the OO API and runs SQL on it inside one transaction that
 * starts at first use. The constructor builds a parameter block and attaches or creates; execute
 * and scalar then share whatever transaction() returns until commit, dropDatabase or the
 * destructor ends it. Work not committed by then is rolled back. Failures surface as FbException
 * from the throwing status wrapper, and withServerText turns them into ClientError with the
 * server's text.
 */
#include "RawClient.h"

#include <QByteArray>
#include <QtGlobal>

#include <ibase.h>

#include <vector>

namespace bench {

namespace {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

// Kept for the whole process, as the dispatcher routes to the remote engine.
Firebird::IProvider* provider()
{
    static Firebird::IProvider* const instance = master()->getDispatcher();
    return instance;
}

constexpr int pageSize = 16384;
constexpr int sqlDialect = 3;

// A parameter block built with the client's own builder.
class ParamBlock {
public:
    // Takes the status by reference, so the RawClient that owns it must outlive the block. The
    // builder starts empty, and `kind` decides which family of tags it accepts (DPB or TPB here).
    ParamBlock(Firebird::ThrowStatusWrapper& status, unsigned kind)
        : status_(status), builder_(RawClient::util()->getXpbBuilder(&status, kind, nullptr, 0))
    {
    }
    ~ParamBlock() { builder_->dispose(); }
    ParamBlock(const ParamBlock&) = delete;
    ParamBlock& operator=(const ParamBlock&) = delete;

    // The adders return the block itself so that calls can be chained; tags land in the buffer in
    // the order of the calls.
    ParamBlock& text(unsigned char tag, const std::string& value)
    {
        builder_->insertString(&status_, tag, value.c_str());
        return *this;
    }
    ParamBlock& integer(unsigned char tag, int value)
    {
        builder_->insertInt(&status_, tag, value);
        return *this;
    }
    ParamBlock& tag(unsigned char tag)
    {
        builder_->insertTag(&status_, tag);
        return *this;
    }
    unsigned length() { return builder_->getBufferLength(&status_); }
    // The pointer belongs to the builder, so it is valid only while the block lives: the attach,
    // create and start calls use it within the block's scope.
    const unsigned char* buffer() { return builder_->getBuffer(&status_); }

private:
    Firebird::ThrowStatusWrapper& status_;
    Firebird::IXpbBuilder* builder_;
};

} // namespace

Server LocalServer()
{
    Server server;
    // A variable that is set but empty counts as unset, and the default password applies.
    const QByteArray password = qgetenv("TABLARO_BENCH_PASSWORD");
    server.password = password.isEmpty() ? TABLARO_DEFAULT_DB_PASSWORD : password.toStdString();
    return server;
}

// Static, so that ParamBlock and message() can use it without a client, even while a constructor
// is still connecting.
Firebird::IUtil* RawClient::util()
{
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

std::string RawClient::message(const Firebird::FbException& e)
{
    char text[2048];
    util()->formatStatus(text, sizeof text, e.getStatus());
    return text;
}

RawClient::RawClient(const Server& server, const std::string& path, Open how, const char* charSet)
    : status_(master()->getStatus())
{
    const std::string address = server.address(path);
    withServerText((how == Open::Create ? "creating " : "connecting to ") + address, [&] {
        ParamBlock dpb(status_, Firebird::IXpbBuilder::DPB);
        dpb.text(isc_dpb_user_name, server.user).text(isc_dpb_password, server.password).text(isc_dpb_lc_ctype, charSet);
        // Page size, character set, dialect and write mode are properties of a new database, so an
        // attach sends just the user, password and connection character set.
        if (how == Open::Create) {
            dpb.integer(isc_dpb_page_size, pageSize)
                .text(isc_dpb_set_db_charset, "ISO8859_1")
                .integer(isc_dpb_sql_dialect, sqlDialect)
                .integer(isc_dpb_force_write, 0);
            attachment_ = provider()->createDatabase(&status_, address.c_str(), dpb.length(), dpb.buffer());
        } else {
            attachment_ = provider()->attachDatabase(&status_, address.c_str(), dpb.length(), dpb.buffer());
        }
    });
}

RawClient::~RawClient()
{
    detach();
    status_.dispose();
}

// Rolls back, then detaches; both calls release their interface when they succeed. After a failure
// the interface is still held, so the handler releases it by hand.
void RawClient::detach() noexcept
{
    try {
        if (transaction_)
            transaction_->rollback(&status_);
        // Cleared before the detach: if that one fails, the handler must not release a transaction
        // the rollback has already consumed.
        transaction_ = nullptr;
        if (attachment_)
            attachment_->detach(&status_);
    } catch (const Firebird::FbException&) {
        // The bench is ending or starting over: a failed goodbye changes nothing.
        if (transaction_)
            transaction_->release();
        if (attachment_)
            attachment_->release();
    }
    transaction_ = nullptr;
    attachment_ = nullptr;
}

Firebird::ITransaction* RawClient::transaction()
{
    // A failure here leaves as ClientError, which the withServerText around execute or scalar does
    // not catch. The message therefore says "starting a transaction" and not the SQL.
    if (!transaction_)
        withServerText("starting a transaction", [&] {
            ParamBlock tpb(status_, Firebird::IXpbBuilder::TPB);
            tpb.tag(isc_tpb_read_committed).tag(isc_tpb_rec_version).tag(isc_tpb_write).tag(isc_tpb_nowait);
            transaction_ = attachment_->startTransaction(&status_, tpb.length(), tpb.buffer());
        });
    return transaction_;
}

void RawClient::commit()
{
    if (!transaction_)
        return;
    // If the commit throws, transaction_ stays set, and the destructor's detach() still tries to
    // roll it back.
    withServerText("committing", [&] { transaction_->commit(&status_); });
    transaction_ = nullptr;
}

void RawClient::execute(const std::string& sql)
{
    withServerText(sql, [&] {
        attachment_->execute(&status_, transaction(), 0, sql.c_str(), sqlDialect, nullptr, nullptr, nullptr, nullptr);
    });
}

// Copies the statement's output description, changes column 0 to a BIGINT of scale 0 and has the
// cursor deliver rows in that layout, so the client needs no case per column type. A COUNT(*) of
// 1000 arrives as 1000; no row at all gives 0, as NULL does.
std::int64_t RawClient::scalar(const std::string& sql)
{
    return withServerText(sql, [&] {
        Firebird::IStatement* statement =
            attachment_->prepare(&status_, transaction(), 0, sql.c_str(), sqlDialect, 0);
        // Read the first column as BIGINT whatever the server describes.
        Firebird::IMessageMetadata* described = statement->getOutputMetadata(&status_);
        Firebird::IMetadataBuilder* builder = described->getBuilder(&status_);
        builder->setType(&status_, 0, SQL_INT64);
        builder->setLength(&status_, 0, sizeof(std::int64_t));
        builder->setScale(&status_, 0, 0);
        Firebird::IMessageMetadata* wanted = builder->getMetadata(&status_);
        builder->release();
        described->release();
        std::vector<unsigned char> row(wanted->getMessageLength(&status_));
        Firebird::IResultSet* cursor = statement->openCursor(&status_, transaction(), nullptr, nullptr, wanted, 0);
        std::int64_t value = 0;
        // The short at the null offset is 0 when the column holds a value; the value is read only
        // then.
        if (cursor->fetchNext(&status_, row.data()) == Firebird::IStatus::RESULT_OK
            && *reinterpret_cast<const short*>(&row[wanted->getNullOffset(&status_, 0)]) == 0)
            value = *reinterpret_cast<const std::int64_t*>(&row[wanted->getOffset(&status_, 0)]);
        cursor->close(&status_);
        wanted->release();
        statement->free(&status_);
        return value;
    });
}

void RawClient::dropDatabase()
{
    withServerText("dropping the database", [&] {
        if (transaction_)
            transaction_->rollback(&status_);
        // Both pointers are cleared as soon as their object is gone, so the destructor finds
        // nothing left to close.
        transaction_ = nullptr;
        attachment_->dropDatabase(&status_);
        attachment_ = nullptr;
    });
}

} // namespace bench
