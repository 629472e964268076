/*
 * Builds the bytes the simulated head writes: a CRC-16/XMODEM worked out bit by bit over the
 * payload alone, never over STX or the type letter, shown as four upper-case hex digits, and the
 * data, message and poll lines framed with STX, a type letter and LF.
 */
#include "HeadFrames.h"

#include <cstdio>

namespace headsim {

std::uint16_t Crc16Xmodem(std::string_view text)
{
    std::uint16_t crc = 0;
    for (const char ch : text) {
        // Each byte goes into the high half; on each of the eight shifts the polynomial 1021h is
        // folded in when the top bit falls out.
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(ch) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

std::string CrcText(std::string_view text)
{
    char digits[8];
    // Eight bytes hold the four digits and the terminator; %04X keeps leading zeros, so 0x0A3F
    // gives "0A3F".
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(Crc16Xmodem(text)));
    return digits;
}

std::string DataFrame(std::string_view payload)
{
    return std::string{STX, 'M'} + std::string(payload) + CrcText(payload) + LF;
}

std::string HostFrame(std::string_view command)
{
    return std::string{STX, 'm'} + std::string(command) + CrcText(command) + LF;
}

std::string PollLine()
{
    return std::string{STX, 'P', LF};
}

} // namespace headsim
