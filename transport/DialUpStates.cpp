/*
 * Gives the text of a remote access connection state in one of three languages by searching a
 * constant table. Each row pairs a state number with its English, Czech and Portuguese texts, and
 * DialUpStateText walks the rows in order, returning the requested language's text from the first
 * row whose number matches. Nothing is shared between calls and no call order is needed. A state
 * with no row yields an empty string.
 */
#include "transport/DialUpStates.h"

namespace {

// One row per state; the three texts are null-terminated byte strings that the lookup copies into
// the returned std::string.
struct TStateTexts {
    // The state values are not contiguous (0 to 21, 4096 to 4099, 8192 and 8193), so the lookup
    // searches the rows rather than indexing by the value.
    int State;
    // Also used for any TLanguage value that has no case of its own in the lookup.
    const char* English;
    const char* Czech;
    const char* Portuguese;
};

// Byte strings rather than source characters: the Czech texts are Windows-1250, the
// others Windows-1252, whatever the encoding of this file.
constexpr TStateTexts StateTexts[] = {
    {0, "Opening port", "Otev\xEDr\xE1 se port", "Abrindo a porta"},
    {1, "Port opened",
     "Port otev\xF8"
     "en",
     "Porta aberta"},
    {2, "Connecting device", "Prob\xEDh\xE1 spojov\xE1n\xED", "Conectando componente"},
    {3, "Device connected", "Nav\xE1z\xE1no spojen\xED", "Componente conenctado"},
    {4, "All devices connected",
     "V\x9A"
     "echna za\xF8\xEDzen\xED spojena",
     "Todos componentes conectados"},
    {5, "Start authenticating", "Za\xE8\xEDnaj\xED se ov\xEC\xF8ovat u\x9Eivatelsk\xE9 informace",
     "Iniciando autentica\xE7"
     "ao"},
    {6, "Authentication: notify",
     "Ov\xEC\xF8"
     "en\xED: ozn\xE1men\xED",
     "Autentica\xE7"
     "ao: enviando"},
    {7, "Authentication: retry",
     "Ov\xEC\xF8"
     "en\xED: opakov\xE1n\xED",
     "Autentica\xE7"
     "ao: Reenviando"},
    {8, "Authentication: callback",
     "Ov\xEC\xF8"
     "en\xED: zp\xECtn\xE9 vol\xE1n\xED",
     "Autentica\xE7"
     "ao: Esperando"},
    {9, "Authentication: change password",
     "Ov\xEC\xF8"
     "en\xED: zm\xECna hesla",
     "Autentica\xE7"
     "ao: Senha incorreta"},
    {10, "Authentication: projecting",
     "Ov\xEC\xF8"
     "en\xED: n\xE1vrh",
     "Autentica\xE7"
     "ao: enviando"},
    {11, "Authentication: link speed",
     "Ov\xEC\xF8"
     "en\xED: spojovac\xED rychlost",
     "Autentica\xE7"
     "ao: Velocidade da linha"},
    {12, "Authentication: acknowledge",
     "Ov\xEC\xF8"
     "en\xED: potvrzen\xED",
     "Autentica\xE7"
     "ao: enviando"},
    {13, "Authentication: reauthenticate",
     "Ov\xEC\xF8"
     "en\xED: znovuov\xEC\xF8"
     "en\xED",
     "Autentica\xE7"
     "ao: Re-Autenticando"},
    {14, "Authenticated",
     "Ov\xEC\xF8"
     "eno",
     "Autenticado"},
    {15, "Preparing for callback", "P\xF8\xEDprava na zpetn\xE9 vol\xE1n\xED",
     "Preparando para callback"},
    {16, "Waiting for modem reset",
     "\xC8"
     "ek\xE1 se na reset modemu",
     "Esperando Reset do modem"},
    {17, "Waiting for callback",
     "\xC8"
     "ek\xE1 se na zp\xECtn\xE9 vol\xE1n\xED",
     "Esperando callback"},
    {18, "Projected", "Navrhnuto", "Enviando"},
    {19, "Start authentication",
     "Ov\xEC\xF8ov\xE1n\xED u\x9Eivatelsk\xFD"
     "ch informac\xED",
     "Autentica\xE7"
     "ao iniciada"},
    {20, "Callback complete", "Zpetn\xE9 vol\xE1n\xED hotovo", "Callback completo"},
    {21, "Logging on network", "P\xF8ipojuje se na s\xED\x9D", "Logando na rede"},
    {4096, "Interactive", "Interakce", "Modo Interativo"},
    {4097, "Retry Authentication",
     "Opakov\xE1n\xED ove\xF8"
     "en\xED",
     "Re-autenticar"},
    {4098, "Callback set by caller", "Zpe\xECtn\xE9 vol\xE1n\xED zvoleno u\x9Eivatelem",
     "Callback foi conf. pelo destino"},
    {4099, "Password expired",
     "Platnost hesla vypr\x9A"
     "ela",
     "Senha inv\xE1lida"},
    {8192, "Connected", "Spojeno", "Conectado"},
    {8193, "Disconnected", "Rozpojeno", "Desconectado"},
};

} // namespace

// Linear search in table order: for example State 4097 with Portuguese passes the 23 rows before
// it and returns that row's Portuguese text.
std::string DialUpStateText(int State, TLanguage Language) {
    for (const TStateTexts& row : StateTexts) {
        if (row.State != State) continue;
        // Czech and Portuguese pick their own columns; English and any other value fall through to
        // the English text.
        switch (Language) {
        case TLanguage::Czech:
            return row.Czech;
        case TLanguage::Portuguese:
            return row.Portuguese;
        default:
            return row.English;
        }
    }
    // Reached when no row matches, for example state 22 or a negative number.
    return {};
}
