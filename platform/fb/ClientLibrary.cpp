#include "fb/ClientLibrary.h"

#include "fb/Client.h"

namespace fb {

void initializeClientLibrary()
{
    // An attachment whose parameter block has no valid version is refused by the
    // dispatcher itself, after its one-time set-up and before any provider is asked.
    const unsigned char invalidDpb[] = {0};
    detail::Status status;
    try {
        Firebird::IAttachment* attachment
            = detail::provider()->attachDatabase(&status, "", sizeof invalidDpb, invalidDpb);
        if (attachment)
            attachment->detach(&status);
    } catch (const Firebird::FbException&) {
        // The refusal expected.
    }
}

}  // namespace fb
