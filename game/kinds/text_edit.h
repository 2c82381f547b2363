// The kind "textedit": a text the player types into. It keeps the typed
// characters with their widths, filters them against "allowed_characters",
// holds at most "maxchars", can clear its preset text at the first key,
// shows a blinking caret that the arrow keys move, and calls "trg_enter"
// on Enter. What is typed is shown as typed: markup has no effect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/maths/vector3.h"
#include "scene/text/text.h"

// Key codes of the key-down events the text edit answers.
enum zA_TextEditKey : int32_t {
    zA_Key_Backspace = 8,
    zA_Key_Enter = 13,
    zA_Key_Left = 37,
    zA_Key_Right = 39,
    zA_Key_Delete = 46,
};

struct zA_TextEditChar {
    std::string sText; // the character's UTF-8 bytes
    uint32_t nCode = 0;
    int32_t nWidth = 0; // its advance in pixels
    bool bCaret = false; // only while the caret is laid out
};

class zA_TextEdit : public zR_Text {
public:
    // The caret shows this part of every second.
    static constexpr float kCaretShown = 0.7f;

    zA_TextEdit();
    ~zA_TextEdit() override;

    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    void Init() override;
    void LoadGraphic() override;
    void Process(const zR_FrameTime& frameTime) override;
    bool OnInput(const zR_InputEvent& event, zR_Object* pCurrentHit, const zR_DrawState& state) override;
    void DrawSelf(zR_Render* pRender, const zR_DrawState& state) override;
    // Renders the typed text with every '<' escaped, so it never opens a tag.
    void RenderText() override;

    // Measures the character with the font; one without width is not inserted.
    void InsertChar(uint32_t nCode);
    void Clear();

    const std::vector<zA_TextEditChar>& GetEntries() const { return m_vEntries; }
    int GetCaret() const { return m_nCaret; }
    // Local position of the caret's foot, valid after the next Process.
    const zR_Vector3& GetCaretPos() const { return m_caretPos; }
    float GetBlinkTimer() const { return m_fBlinkTimer; }

private:
    static const zR_PropertyTable<zA_TextEdit>& GetEditPropertyTable();

    // Caret 0, no entries, and each character of the text inserted. The
    // text is a copy: it may be the one that is cleared.
    void SetEntriesFrom(std::string sText);
    // The entries' characters in order: the text once rendered.
    std::string EntriesText() const;
    bool IsAllowed(uint32_t nCode) const;
    void ClearOnFirstInput();
    void MoveCaret(int nCaret);
    void RemoveEntry(size_t nIndex);
    // Repeats the font's word wrap on the entries to find the caret's line and x.
    void LayoutCaret();

    int32_t m_nMaxChars = 40;
    bool m_bClearOnFirstInput = false;
    bool m_bFirstInputDone = false;
    std::string m_sAllowed;
    zR_DataScriptFunction m_enterTrigger;
    std::vector<zA_TextEditChar> m_vEntries;
    int m_nCaret = 0;
    zR_Vector3 m_caretPos;
    bool m_bLayoutPending = true;
    bool m_bRenderPending = false;
    float m_fBlinkTimer = 0.0f;
};
