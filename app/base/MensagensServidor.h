#pragma once

#include <QString>

namespace fb { class Error; }
namespace sys { class Exception; }

// The server's refusals in words a person understands. A message of the program is
// its own prefix ("Registro não Gravado. Erro: "), then the sentence, then the
// server's own text, kept for whoever has to look further.
namespace MensagensServidor {

// The sentence for the cause of `erro`, ending with what leads into the server's
// text; empty when no sentence fits.
QString Frase(const fb::Error& erro);

// True when `erro` says that the server cannot be reached or the link to it broke.
bool SemConexao(const fb::Error& erro);

// The sentence (when one fits) followed by the server's text; any other error
// gives its own message.
QString Explicar(const sys::Exception& erro);

} // namespace MensagensServidor
