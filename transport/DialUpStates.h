#pragma once
// The texts of the remote access connection states in the languages of the dial-up
// component, as 8-bit text in each language's Windows code page (Czech in 1250, English
// and Portuguese in 1252). Portable.
#include <string>

enum class TLanguage { English, Czech, Portuguese };

// How a connection would be dialled; the component never dials, it only keeps the choice.
enum class TDialMode { dmAsync, dmSync };

// The text for a RASCONNSTATE value; empty for a state the service does not define.
std::string DialUpStateText(int State, TLanguage Language);
