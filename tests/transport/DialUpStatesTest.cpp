/*
 * Checks DialUpStateText, which turns a dial-up connection state number and a language into that
 * language's text, spelled in the language's single-byte code page. The table's rows cover each
 * language, accented letters, several states that share one text, and the three ranges of states
 * (0 to 21, 4096 to 4099, 8192 and 8193). They also cover states outside those ranges, which give
 * an empty text, and a language value outside the enum, which gives English. A second test walks
 * every state in the ranges in all three languages and requires a non-empty text.
 */
#include "transport/DialUpStates.h"

#include <gtest/gtest.h>

namespace {

struct TStateRow {
    const char* Name;
    int State;
    TLanguage Language;
    const char* Expected;
};

// Expected bytes are spelled out: Czech in Windows-1250, the others in Windows-1252.
const TStateRow StateRows[] = {
    {"FirstStateInEnglish", 0, TLanguage::English, "Opening port"},
    {"FirstStateInCzechWithAccentsIn1250", 0, TLanguage::Czech, "Otev\xEDr\xE1 se port"},
    {"FirstStateInPortuguese", 0, TLanguage::Portuguese, "Abrindo a porta"},
    {"CzechLettersOutsideLatin1", 4, TLanguage::Czech,
     "V\x9A"
     "echna za\xF8\xEDzen\xED spojena"},
    {"CzechSLetterWithCaron", 21, TLanguage::Czech, "P\xF8ipojuje se na s\xED\x9D"},
    {"PortugueseCedillaIn1252", 5, TLanguage::Portuguese,
     "Iniciando autentica\xE7"
     "ao"},
    {"PortugueseNotifyIsSending", 6, TLanguage::Portuguese,
     "Autentica\xE7"
     "ao: enviando"},
    {"PortugueseProjectingIsSending", 10, TLanguage::Portuguese,
     "Autentica\xE7"
     "ao: enviando"},
    {"PortugueseAcknowledgeIsSending", 12, TLanguage::Portuguese,
     "Autentica\xE7"
     "ao: enviando"},
    {"PortugueseTypoKept", 3, TLanguage::Portuguese, "Componente conenctado"},
    {"LastCountedState", 21, TLanguage::English, "Logging on network"},
    {"PausedStatesStartAt4096", 4096, TLanguage::English, "Interactive"},
    {"PasswordExpired", 4099, TLanguage::Portuguese, "Senha inv\xE1lida"},
    {"CzechTypoKept", 4098, TLanguage::Czech, "Zpe\xECtn\xE9 vol\xE1n\xED zvoleno u\x9Eivatelem"},
    {"Connected", 8192, TLanguage::Czech, "Spojeno"},
    {"Disconnected", 8193, TLanguage::Portuguese, "Desconectado"},
    {"SubEntryStateHasNoText", 22, TLanguage::English, ""},
    {"StateBetweenRangesHasNoText", 4100, TLanguage::English, ""},
    {"NegativeStateHasNoText", -1, TLanguage::Czech, ""},
    {"UnknownLanguageFallsBackToEnglish", 14, static_cast<TLanguage>(7), "Authenticated"},
};

class DialUpStatesTest : public testing::TestWithParam<TStateRow> {};

TEST_P(DialUpStatesTest, GivesTheTextOfTheStateInTheLanguage) {
    EXPECT_EQ(DialUpStateText(GetParam().State, GetParam().Language), GetParam().Expected);
}

// The fourth argument names each instance after its row, so a failure names the row; row names
// must therefore be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, DialUpStatesTest, testing::ValuesIn(StateRows),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(DialUpStatesTest, EveryDefinedStateHasATextInEveryLanguage) {
    // The gaps between the ranges are left out on purpose: the table above expects an empty text
    // for 22 and 4100.
    const int states[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,    9,    10,   11,   12,   13,
                          14, 15, 16, 17, 18, 19, 20, 21, 4096, 4097, 4098, 4099, 8192, 8193};
    for (int state : states) {
        for (TLanguage language : {TLanguage::English, TLanguage::Czech, TLanguage::Portuguese}) {
            // Streaming the state makes a failure show which state lacks a text; the language is
            // not printed.
            EXPECT_FALSE(DialUpStateText(state, language).empty()) << state;
        }
    }
}

} // namespace
