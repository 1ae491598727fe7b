/*
 * Holds the one table of decimals per quantity and formats a value with them through fixedText.
 */
#include "text/quantity_text.h"

#include "text/decimal_text.h"
#include "text/four_decimals.h"

namespace tavimo::text {

int decimalsOf(Quantity q)
{
    switch (q) {
    case Quantity::Value:
    case Quantity::Limit: return kFourDecimals;
    case Quantity::Mean:
    case Quantity::Sigma:
    case Quantity::Plotted: return 6;
    case Quantity::Index:
    case Quantity::Statistic: return 3;
    case Quantity::Ppm: return 1;
    case Quantity::Probability: return 4;
    case Quantity::Seconds:
    case Quantity::Rate: return 1;
    case Quantity::Age: return 3;
    }
    // Reached only for a value outside the listed enumerators, which then gets the measured
    // value's decimals.
    return kFourDecimals;
}

std::string quantityText(double value, Quantity q)
{
    return fixedText(value, decimalsOf(q));
}

} // namespace tavimo::text
