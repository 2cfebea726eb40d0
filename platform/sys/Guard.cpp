/*
 * Turns the outcome of a command into a bool through catch clauses tried from top to bottom, with
 * the error wording shared process-wide.
 */
#include "sys/Guard.h"

#include "sys/Dialogs.h"
#include "sys/Exception.h"

namespace sys {

namespace {

std::function<QString(const Exception&)> errorText;

} // namespace

void SetErrorText(std::function<QString(const Exception&)> text)
{
    errorText = std::move(text);
}

bool Guard(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        // Calling an empty std::function would throw, so it is tested first.
        ErrorBox(errorText ? errorText(e) : e.message());
    } catch (const std::exception& e) {
        ErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ErrorBox(QStringLiteral("Erro inesperado."));
    }
    return false;
}

} // namespace sys
