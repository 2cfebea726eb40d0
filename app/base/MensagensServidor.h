#pragma once

#include <QString>

namespace fb {
class Error;
}
namespace sys {
class Exception;
class FileError;
}  // namespace sys

// The server's refusals and the system's file errors in words a person understands:
// what happened and what to do. A message of the program is its own prefix
// ("Registro não Gravado. Erro: "), then the sentence, then the original text, kept
// for whoever has to look further. Each cause is one row of a table in the .cpp: one
// table for the server's error codes, one for the system's error numbers.
namespace MensagensServidor {

// The sentence for the cause of `erro`, ending with what leads into the original
// text; empty when no sentence fits.
QString Frase(const fb::Error& erro);
QString Frase(const sys::FileError& erro);

// True when `erro` says that the server cannot be reached or the link to it broke.
bool SemConexao(const fb::Error& erro);

// The sentence (when one fits) followed by the original text; any other error gives
// its own message.
QString Explicar(const sys::Exception& erro);

}  // namespace MensagensServidor
