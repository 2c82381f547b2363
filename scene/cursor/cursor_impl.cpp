/*
 * Maps the entries of a game cursor to desktop pointer shapes and applies them to the system
 * pointer. Load keeps m_vShapes in step with the base class's entries, and Select and SetPosition
 * look the current shape up there. Outside system-cursor mode both of them set the shape None
 * instead.
 */
#include "scene/cursor/cursor_impl.h"

std::unique_ptr<zR_CursorSeam> zR_Cursor_Impl::Factory::MakeCursor(zR_SystemCursor& systemCursor)
{
    return std::make_unique<zR_Cursor_Impl>(systemCursor);
}

zR_CursorShape zR_Cursor_Impl::ShapeOfKind(int nKind)
{
    // Kinds number the desktop shapes in this order; the north-west to
    // south-east sizing shape has none.
    if (nKind < 1 || nKind > static_cast<int>(zR_CursorShape::Wait))
        return zR_CursorShape::None;
    return static_cast<zR_CursorShape>(nKind);
}

zR_Cursor_Impl::zR_Cursor_Impl(zR_SystemCursor& systemCursor) : m_systemCursor(systemCursor) {}

void zR_Cursor_Impl::Load(const std::string& sName, int nSystemKind)
{
    zR_Cursor::Load(sName, nSystemKind);
    // A shape is stored for each Load, even None, so that an entry's index also finds its shape.
    m_vShapes.push_back(ShapeOfKind(nSystemKind));
}

zR_CursorShape zR_Cursor_Impl::GetShape(int nIndex) const
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_vShapes.size()))
        return zR_CursorShape::None;
    return m_vShapes[static_cast<size_t>(nIndex)];
}

void zR_Cursor_Impl::Select(int nIndex)
{
    // Selecting the current entry again does nothing.
    if (nIndex < 0 || nIndex >= static_cast<int>(GetCount()) || nIndex == m_nCurrent)
        return;
    zR_Cursor::Select(nIndex);
    // In system mode an entry without a shape leaves the pointer as it is here; the next
    // SetPosition hides it.
    if (!m_bSystem)
        m_systemCursor.SetCursor(zR_CursorShape::None);
    else if (GetShape(nIndex) != zR_CursorShape::None)
        m_systemCursor.SetCursor(GetShape(nIndex));
}

void zR_Cursor_Impl::SetPosition(float fX, float fY)
{
    zR_Cursor::SetPosition(fX, fY);
    if (!m_bSystem) {
        m_systemCursor.SetCursor(zR_CursorShape::None);
        return;
    }
    // An entry without a shape hides the pointer here.
    const zR_CursorShape shape = GetShape(m_nCurrent);
    if (IsCurrentValid() && m_systemCursor.GetCursor() != shape)
        m_systemCursor.SetCursor(shape);
}

void zR_Cursor_Impl::HideSystemCursor()
{
    m_systemCursor.SetCursor(zR_CursorShape::None);
}
