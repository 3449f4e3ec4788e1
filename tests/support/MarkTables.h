#pragma once
// The two list marks pixel by pixel, one hexadecimal digit a pixel indexing the standard
// 16-colour palette; F, white, is where a painted mark shows the row background.

#include <QRgb>
#include <QStringList>

namespace MarkTables {

inline constexpr QRgb kPalette[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                      0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                      0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

inline const QStringList kBall = {
    "FFFFFFFFFFFFF", "FFF800008FFFF", "FF00000000FFF", "F80EF0000C8FF", "F00FE000CC0FF",
    "F0000000CC0FF", "F000000CEC08F", "F00000CEEC08F", "F800CCEEC088F", "FF0CCCCC0088F",
    "FFF800008888F", "FFFFFF88888FF", "FFFFFFFFFFFFF",
};

inline const QStringList kKey = {
    "F788888FFFFFFFFFFFF", "70FFFF8FFFFFFFFFFFF", "0BB8BF8888888888888", "0B30BBBBBBBBBBBBBB8",
    "0B30BB333333333330F", "03B3BB800B0B0B000FF", "7033338F707070FFFFF", "F700008FF7F7F7FFFFF",
};

}  // namespace MarkTables
