#pragma once
// Text to number and number to text, with the full stop as decimal separator in every locale.

#include <optional>
#include <string>
#include <string_view>

// Blanks, an optional sign, digits with an optional full stop (at least one of them), an
// optional exponent whose digits may be missing, blanks. nullopt for any other text and for a
// value too large for the 80-bit extended format.
std::optional<long double> StrToFloat(std::string_view text);

// The general number form with up to 15 significant digits; whole numbers without a point.
std::string FloatToStr(double value);
