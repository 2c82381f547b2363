// The scene kind "text": a string-table id (with up to five parameters) or a
// raw text, rendered once through the font named by "res" into a texture
// that the resource cache keeps under everything that shaped it, and drawn
// like a picture. It can fit the text to a box: wrapped, shrunk and cut to
// one line, shrunk to a height, or scrolled as a ticker.
#pragma once

#include <string>

#include "scene/objects/object.h"
#include "scene/text/font.h"
#include "scene/text/text_style.h"

// shorttext_type values.
enum zR_TextFit : int {
    zR_TextFit_Plain = 0,
    zR_TextFit_Width = 1,  // one line, shrunk, cut with "..."
    zR_TextFit_Height = 2, // shrunk to maxheight, cut with "..."
    zR_TextFit_Ticker = 3, // one line, shrunk, then scrolled inside the box
};

class zR_Text : public zR_Object {
public:
    zR_Text();
    explicit zR_Text(const std::string& sName);
    ~zR_Text() override;

    // The text texture.
    zR_TexturePtr GetTexture() override;
    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    zR_Rect GetRect() override;
    void UpdateTextures(bool bRecursive) override;
    void Init() override;
    void LoadGraphic() override;
    void UnloadGraphic() override;
    void Process(const zR_FrameTime& frameTime) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;
    void TraceInfo(int nMode, const std::string& sPrefix) override;

    // False, without rendering, when all six equal the current ones.
    virtual bool SetText(const std::string& sText, const std::string& sParam0 = std::string(),
                         const std::string& sParam1 = std::string(), const std::string& sParam2 = std::string(),
                         const std::string& sParam3 = std::string(), const std::string& sParam4 = std::string());
    // The id or raw text, not what it shows.
    virtual std::string GetText() const;
    virtual void SetFontSize(int nSize);
    virtual int GetFontSize() const;
    virtual void SetMaxWidth(int nWidth);
    virtual int GetMaxWidth() const;
    // The setters from here on do not render; RenderText follows them.
    virtual bool GetDispRawText() const;
    virtual void SetDispRawText(bool bRaw);
    virtual int GetAlign() const;
    virtual void SetAlign(int nAlign);
    virtual void SetMinFontSize(int nSize);
    virtual int GetMinFontSize() const;
    virtual void SetMaxFontSize(int nSize);
    virtual int GetMaxFontSize() const;
    virtual void SetMinScaleX(float fScale);
    virtual float GetMinScaleX() const;
    virtual void SetMinScaleY(float fScale);
    virtual float GetMinScaleY() const;
    virtual void SetShortTextType(int nType);
    virtual int GetShortTextType() const;
    virtual bool GetDoNotCrop() const;
    virtual void SetDoNotCrop(bool bDoNotCrop);
    virtual void SetTextStyle(const zR_TextStyle& style);
    // Finds the texture in the resource cache or renders and fits it.
    virtual void RenderText();

    const zR_TextStyle& GetTextStyle() const { return m_style; }
    int GetMaxHeight() const { return m_nMaxHeight; }
    bool IsTickerRunning() const { return m_bTickerRunning; }
    float GetTickerOffset() const { return m_fTickerOffset; }
    float GetTickerExtent() const { return m_fTickerExtent; }
    // What the text shows: the string table's text or the raw text.
    std::string GetShownText() const;
    // The box a text texture is measured and aligned by: the texture without
    // what a shadow or outline adds past the text's margin.
    static zR_Rect TextBoxOf(const zR_TexturePtr& pTexture, int nFrame);
    // The resource-cache key of the current state: the font, the shown text
    // and everything else that shapes the texture.
    std::string BuildCacheKey() const;

protected:
    zR_FontPtr m_pFont;
    zR_TexturePtr m_pTextTexture;
    int m_nMaxWidth = -1;
    int m_nMaxHeight = -1;
    bool m_bDispRawText = false;
    bool m_bDoNotCrop = false;
    int m_nShortTextType = zR_TextFit_Plain;
    int m_nMinFontSize = 16;
    int m_nMaxFontSize = 20;
    float m_fMinScaleX = 0.8f;
    float m_fMinScaleY = 0.8f;
    zR_TextStyle m_style;
    std::string m_sText;
    std::string m_asParams[5];
    float m_fPixelDelay = 0.05f;
    bool m_bTickerRunning = false;
    float m_fTickerExtent = 0.0f;
    float m_fTickerTime = 0.0f;
    float m_fTickerOffset = 0.0f;
    // What the ticker replaced while it scrolls.
    bool m_bTickerShown = false;
    float m_fOffsetXBeforeTicker = 0.0f;
    zR_Rect m_cropBeforeTicker;
    bool m_bCropInitBeforeTicker = false;

private:
    // After one size down: try again, stop at the floor of size 1, or cut
    // at min_fontsize (to which the size went back).
    enum class ShrinkResult { Again, Floor, Cut };
    ShrinkResult ShrinkFont();
    // The ticker's scrolling and crop for a texture too wide for the box at
    // min_scale_x; StopTicker gives back the offset and crop it replaced.
    void StartTicker(const zR_TexturePtr& pTexture);
    void StopTicker();
    zR_GeneratedTexturePtr Render(const std::string& sText, int nMaxWidth);
    void FitWidth(const std::string& sShown);
    void FitHeight(const std::string& sShown);
    void Store(const zR_TexturePtr& pTexture);
};
