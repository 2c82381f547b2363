// The kind "textadapt": a one-line text that fits its "maxwidth" in any
// language. It narrows itself down to "min_scale_x", then steps the font
// size down from "max_fontsize" to "min_fontsize"; a text still too wide is
// cut with "..." (shorttext_type 0) or scrolled letter by letter through the
// width as a ticker (shorttext_type 1).
#pragma once

#include <string>

#include "scene/text/text.h"

enum zA_ShortText : int {
    zA_ShortText_Cut = 0,
    zA_ShortText_Ticker = 1,
};

class zA_TextAdapt : public zR_Text {
public:
    zA_TextAdapt();
    ~zA_TextAdapt() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    void Init() override;
    // Only the ticker runs: the property animators do not run for this kind.
    void Process(const zR_FrameTime& frameTime) override;
    void RenderText() override;

    float GetDelayLetter() const { return m_fDelayLetter; }
    bool IsTickerOn() const { return m_bTickerOn; }
    int GetTickerPos() const { return m_nTickerPos; }
    int GetTickerPad() const { return m_nTickerPad; }
    const std::string& GetTickerText() const { return m_sTickerText; }

private:
    static const zR_PropertyTable<zA_TextAdapt>& GetAdaptPropertyTable();

    // Every measurement renders: the texture shows the last string measured.
    float RenderTextTexture(const std::string& sText);
    void Fit(const std::string& sShown);
    void Cut(const std::string& sShown, float fWidth, float fAvailable);
    void StartTicker(const std::string& sShown, float fAvailable);
    void ResetTicker();

    float m_fDelayLetter = 0.2f;
    float m_fTickerTimer = 0.0f;
    int m_nTickerPos = 0;
    // The leading spaces plus the one letter that the ticker starts with.
    int m_nTickerPad = 0;
    bool m_bTickerOn = false;
    std::string m_sTickerText;
};
