// The XML forms of complex animations and of curve-driven particle systems
// written in their binary forms, ".anm" and ".prst": the engine's own readers
// load the XML and the fixture writers write what they loaded, so the engine
// plays the binary file as it played the XML. What the binary writers cannot
// carry (emitter links, masks and spreads, a text's line spacing) fails
// the conversion with its reason rather than being dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Each returns false with the reason in sError.
bool ComplexAnimXmlToAnm(const std::vector<std::uint8_t>& vXml, std::vector<std::uint8_t>& vAnm, std::string& sError);
bool RndXmlToPrst(const std::vector<std::uint8_t>& vXml, std::vector<std::uint8_t>& vPrst, std::string& sError);
