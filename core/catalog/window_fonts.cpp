/*
 * Computes per-language window font sizes and drop-down widths as plain values.
 */
#include "catalog/window_fonts.h"

namespace tavimo::shell {

FontSize windowFontSize(FontSize designed, Language language, int designDpi, int screenDpi)
{
    // English at design 96 and screen 120 turns 9 into 8; equal densities, or size 0 or 1, keep
    // it.
    if (language != Language::English || designDpi >= screenDpi || designed.value <= 1)
        return designed;
    designed.value -= 1;
    return designed;
}

double modeDropDownWidthFactor(Language language)
{
    return language == Language::English ? 1.5 : 1.0;
}

} // namespace tavimo::shell
