/*
 * Hands the layer its process-wide Firebird interfaces, builds parameter blocks and turns client
 * failures into fb::Error. The accessors fetch their interface once, on first call, and util() and
 * provider() both go through master(). A ParamBlock writes through the caller's Status, so its
 * methods can throw FbException. failure() reads the text, SQL code, SQLSTATE and error codes out
 * of the status vector, and tells the Database when one of the codes means a lost link.
 */
#include "fb/Client.h"

#include "fb/Database.h"

#include <ibase.h>

#include <algorithm>

namespace fb::detail {

Firebird::IMaster* master()
{
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* const instance = master()->getUtilInterface();
    return instance;
}

Firebird::IProvider* provider()
{
    // Kept for the whole process: the dispatcher routes to the remote or embedded engine.
    static Firebird::IProvider* const instance = master()->getDispatcher();
    return instance;
}

// The caller's Status is kept by reference and must outlive the block.
ParamBlock::ParamBlock(Status& status, unsigned kind)
    : status_(status), builder_(util()->getXpbBuilder(&status, kind, nullptr, 0))
{
}

ParamBlock::~ParamBlock()
{
    builder_->dispose();
}

ParamBlock& ParamBlock::tag(unsigned char tag)
{
    builder_->insertTag(&status_, tag);
    return *this;
}

ParamBlock& ParamBlock::integer(unsigned char tag, int value)
{
    builder_->insertInt(&status_, tag, value);
    return *this;
}

ParamBlock& ParamBlock::string(unsigned char tag, const QByteArray& value)
{
    builder_->insertBytes(&status_, tag, value.constData(), unsigned(value.size()));
    return *this;
}

unsigned ParamBlock::length() const
{
    return builder_->getBufferLength(&status_);
}

// The pointer belongs to the builder, so it is good only while the block lives and no further tag
// is inserted.
const unsigned char* ParamBlock::buffer() const
{
    return builder_->getBuffer(&status_);
}

namespace {

// Every error code of a status vector: isc_arg_gds clusters, each followed by its arguments.
template <typename Visit>
void forEachCode(const intptr_t* vector, Visit visit)
{
    for (const intptr_t* p = vector; *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        if (kind == isc_arg_gds)
            visit(*p);
        // A C string argument fills two slots, its length and its pointer; any other argument
        // fills one. A wrong step would take an argument for a kind.
        p += kind == isc_arg_cstring ? 2 : 1;
    }
}

QString formattedStatus(Firebird::IStatus* status)
{
    char text[8192];
    util()->formatStatus(text, sizeof text, status);
    return QString::fromUtf8(text);
}

} // namespace

bool linkBroken(const Firebird::IStatus* status)
{
    static constexpr intptr_t lostLink[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_conn_lost,     isc_shutdown,     isc_att_shutdown,
    };
    bool broken = false;
    forEachCode(status->getErrors(), [&](intptr_t code) {
        broken = broken || std::find(std::begin(lostLink), std::end(lostLink), code) != std::end(lostLink);
    });
    return broken;
}

Error failure(const Firebird::FbException& e, Database* database, const QString& statement)
{
    Firebird::IStatus* status = e.getStatus();
    // Five characters of SQLSTATE and the closing zero.
    char sqlState[6] = {};
    fb_sqlstate(sqlState, status->getErrors());
    Error error(formattedStatus(status), int(isc_sqlcode(status->getErrors())),
                QString::fromLatin1(sqlState), statement);
    std::vector<long> codes;
    forEachCode(status->getErrors(), [&](intptr_t code) { codes.push_back(long(code)); });
    error.setCodes(std::move(codes));
    if (database && linkBroken(status))
        database->connectionLost();
    return error;
}

} // namespace fb::detail
