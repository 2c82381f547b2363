// The game's own mouse cursor: a list of cursors loaded by name, each a still
// picture or an animation, the selected one drawn by the renderer at the
// pointer at the very end of the frame. In system-cursor mode the desktop's
// pointer is shown instead (zR_Cursor_Impl).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine/cursor_seam.h"
#include "core/maths/vector3.h"

class zR_Object;
class zR_Render;

class zR_Cursor : public zR_CursorSeam {
public:
    // Makes the animation object of an animated cursor, already playing its
    // "DoAnim" function; null when it cannot. The animation subsystem
    // installs it; until then animated cursors load as pictures.
    using AnimationMaker = std::function<std::unique_ptr<zR_Object>(const std::string& sName)>;
    static void SetAnimationMaker(AnimationMaker maker);

    // Null outside the engine cursor's lifetime.
    static zR_Cursor* GetInstance();

    zR_Cursor();
    ~zR_Cursor() override;
    zR_Cursor(const zR_Cursor&) = delete;
    zR_Cursor& operator=(const zR_Cursor&) = delete;

    // Appends an entry, whatever is found for the name: indices follow the loads.
    virtual void Load(const std::string& sName, int nSystemKind);
    // Ignored for an index out of range or the current one.
    virtual void Select(int nIndex);
    void SetPosition(int nX, int nY) override;
    virtual void SetPosition(float fX, float fY);

    // Takes effect at the next Select or SetPosition.
    void SetSystem(bool bSystem) { m_bSystem = bSystem; }
    bool GetSystem() const override { return m_bSystem; }
    zR_Vector3 GetPosition() const { return m_position; }
    int GetX() const override { return static_cast<int>(m_position.x); }
    int GetY() const override { return static_cast<int>(m_position.y); }
    // The platform-independent cursor has no desktop pointer to hide.
    void HideSystemCursor() override {}
    void SetOutside() override { m_bOutside = true; }
    bool IsOutside() const { return m_bOutside; }
    int GetCurrent() const { return m_nCurrent; }
    size_t GetCount() const { return m_vEntries.size(); }
    // Null for an index out of range or an entry without a picture.
    zR_Object* GetObject(int nIndex) const;
    bool IsAnimated(int nIndex) const;

    // Only the selected animated cursor moves, and only while it is drawn.
    void Update(const zR_FrameTime& frameTime) override;
    void Draw(zR_Render& render);

protected:
    bool IsCurrentValid() const { return m_nCurrent >= 0 && m_nCurrent < static_cast<int>(m_vEntries.size()); }

    zR_Vector3 m_position;
    int m_nCurrent = -1;
    bool m_bSystem = false;
    bool m_bOutside = true;

private:
    struct Entry {
        bool bAnimated;
        std::unique_ptr<zR_Object> pObject;
    };

    static bool IsAnimatedName(const std::string& sName);

    std::vector<Entry> m_vEntries;
};
