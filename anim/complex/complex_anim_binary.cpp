// The ".anm" object stream of a complex animation: the field table and the
// reading hooks of every class that describes the model to the reader.
// Values whose stream width differs from the model's land in raw members and
// are copied over once their object is complete.
#include <algorithm>

#include "anim/complex/complex_anim_res.h"
#include "anim/particles/part_sys_rnd.h"
#include "core/streams/byte_reader.h"
#include "core/streams/serializable_res_object_group.h"
#include "scene/render/index_list.h"
#include "scene/text/text.h"

namespace {

// Both pointers are set for the length of one LoadBinary call and are null otherwise, so
// CallLoadHook does nothing outside a load. They hold a single load at a time.
zR_ComplexAnimRes::LoadHook s_pLoadHook = nullptr;
zR_ComplexAnimRes* s_pLoadingRes = nullptr;

// Converter for colours stored as one byte: 255 becomes 1.0 and 51 becomes 0.2. The table hands it
// to AddField, so the float member ends up on the 0..1 scale.
float Div255(zR_SerializableObject* /*pObject*/, float* pValue) { return *pValue / 255.0f; }

} // namespace

// ---- the classes ----

class zR_ComplexAnimRes::DSDependendParam : public SDependendParam,
                                             public zR_SerializableObjectImpl<DSDependendParam> {
public:
    DSDependendParam()
    {
        // The lambda runs once, for the first object constructed; later objects add no fields. The
        // entries hold member offsets rather than addresses, which is what lets one table serve
        // each object of the class. The other classes here build their tables the same way.
        static const bool s_bTable = [this] {
            AddField(1, 1, MemberOffset(&m_nRawParam));
            AddField(2, 1, MemberOffset(&m_nRawFlag));
            return true;
        }();
        (void)s_bTable;
    }

    void EndRead() override
    {
        // Runs when the fields are in, and widens the raw bytes into the model's members. Any
        // non-zero flag byte counts as true.
        m_nParam = m_nRawParam;
        m_bFlag = m_nRawFlag != 0;
    }

private:
    // If the stream leaves out field 1, this default reaches the model as a parameter of unknown
    // kind.
    std::uint8_t m_nRawParam = ZR_ANIM_OTHER_DEPEND;
    std::uint8_t m_nRawFlag = 0;
};

// A temporary carrier, not part of the model: it has no model base class. DSAnimObject::EndRead
// builds the zR_Text from it and then deletes it.
class zR_ComplexAnimRes::DSAnimText : public zR_SerializableObjectImpl<DSAnimText> {
public:
    DSAnimText()
    {
        static const bool s_bTable = [this] {
            AddField(1, 1, MemberOffset(&m_nFontIndex));
            AddField(2, 1, MemberOffset(&m_nFontSize));
            AddField(3, 1, MemberOffset(&m_nFontType));
            AddField(4, 5, MemberOffset(&m_nFormat));
            AddField(5, 1, MemberOffset(&m_fR), &Div255);
            AddField(6, 1, MemberOffset(&m_fG), &Div255);
            AddField(7, 1, MemberOffset(&m_fB), &Div255);
            AddField(8, 3, MemberOffset(&m_nUnused8));
            AddField(9, 3, MemberOffset(&m_nUnused9));
            AddField(10, 7, MemberOffset(&m_fUnused10));
            AddField(11, 1, MemberOffset(&m_nOutline));
            AddField(12, 1, MemberOffset(&m_fOutlineR), &Div255);
            AddField(13, 1, MemberOffset(&m_fOutlineG), &Div255);
            AddField(14, 1, MemberOffset(&m_fOutlineB), &Div255);
            AddField(15, 1, MemberOffset(&m_fOutlineA), &Div255);
            AddField(16, 1, MemberOffset(&m_nOutlineSize));
            AddField(17, 1, MemberOffset(&m_nShadow));
            AddField(18, 1, MemberOffset(&m_fShadowR), &Div255);
            AddField(19, 1, MemberOffset(&m_fShadowG), &Div255);
            AddField(20, 1, MemberOffset(&m_fShadowB), &Div255);
            AddField(21, 1, MemberOffset(&m_fShadowA), &Div255);
            AddField(22, 1, MemberOffset(&m_nShadowX));
            AddField(23, 1, MemberOffset(&m_nShadowY));
            AddField(31, 3, MemberOffset(&m_nOffsetX));
            AddField(32, 3, MemberOffset(&m_nOffsetY));
            AddField(33, 3, MemberOffset(&m_nMaxWidth));
            return true;
        }();
        (void)s_bTable;
    }

    // Turns the raw settings into the style of the text. The font itself is not part of it,
    // because the index can be resolved only once the resource's font table is read.
    zR_TextStyle MakeStyle() const
    {
        zR_TextStyle style;
        // Two alignments are packed in the format number: bits 0 and 1 hold the horizontal one,
        // bits 2 and 3 the vertical one. A format of 9 (binary 1001) gives m_nAlign 1 and
        // m_nAlignV 2; higher bits are ignored.
        style.m_nAlign = m_nFormat & 3;
        style.m_nAlignV = (m_nFormat >> 2) & 3;
        style.m_nFontSize = m_nFontSize;
        style.m_nFontType = m_nFontType;
        style.m_fFontColorR = m_fR;
        style.m_fFontColorG = m_fG;
        style.m_fFontColorB = m_fB;
        // The table has no field for line spacing, so loaded texts get 1.
        style.m_fLineSpacing = 1.0f;
        style.m_bDisplayOutline = m_nOutline != 0;
        style.m_fOutlineColorR = m_fOutlineR;
        style.m_fOutlineColorG = m_fOutlineG;
        style.m_fOutlineColorB = m_fOutlineB;
        style.m_fOutlineAlpha = m_fOutlineA;
        style.m_nOutlineSize = m_nOutlineSize;
        style.m_bDisplayShadow = m_nShadow != 0;
        style.m_fShadowColorR = m_fShadowR;
        style.m_fShadowColorG = m_fShadowG;
        style.m_fShadowColorB = m_fShadowB;
        style.m_fShadowAlpha = m_fShadowA;
        // The shadow offsets come from unsigned bytes, so they lie in 0..255 and cannot be
        // negative.
        style.m_fShadowPosX = static_cast<float>(m_nShadowX);
        style.m_fShadowPosY = static_cast<float>(m_nShadowY);
        return style;
    }

    // Public because DSAnimObject::EndRead also takes the font index, the offsets and the maximum
    // width straight from here. The colour defaults are already on the 0..1 scale that Div255
    // produces.
    std::uint8_t m_nFontIndex = 0;
    std::uint8_t m_nFontSize = 0;
    std::uint8_t m_nFontType = 0;
    std::int32_t m_nFormat = 0;
    float m_fR = 1.0f;
    float m_fG = 1.0f;
    float m_fB = 1.0f;
    std::int16_t m_nUnused8 = 0;
    std::int16_t m_nUnused9 = 0;
    float m_fUnused10 = 0.0f;
    std::uint8_t m_nOutline = 0;
    float m_fOutlineR = 1.0f;
    float m_fOutlineG = 1.0f;
    float m_fOutlineB = 1.0f;
    float m_fOutlineA = 1.0f;
    std::uint8_t m_nOutlineSize = 1;
    std::uint8_t m_nShadow = 0;
    float m_fShadowR = 1.0f;
    float m_fShadowG = 1.0f;
    float m_fShadowB = 1.0f;
    float m_fShadowA = 1.0f;
    std::uint8_t m_nShadowX = 0;
    std::uint8_t m_nShadowY = 0;
    std::int16_t m_nOffsetX = 0;
    std::int16_t m_nOffsetY = 0;
    std::int16_t m_nMaxWidth = 0;
};

// Reads its tagged records itself: no field table.
class zR_ComplexAnimRes::DSParticleSystemData : public zR_SerializableObjectImpl<DSParticleSystemData> {
public:
    // Reads pairs of a tag byte and its payload until tag 0. The bytes 2, 1, 3, 0, 0 set
    // m_bParticleFree to true, set m_bPsProcessLoop to false and then stop. A stream that ends
    // where a tag is expected also counts as done, while one that ends inside a known tag's
    // payload is a failure.
    int CustomRead(zR_ByteReader* pReader) override
    {
        std::uint8_t nTag = 0;
        if (!pReader->ReadU8(&nTag))
            return ZR_CUSTOM_READ_DONE;
        while (nTag != 0) {
            if (!ReadTag(pReader, nTag))
                return ZR_CUSTOM_READ_FAIL;
            if (!pReader->ReadU8(&nTag))
                break;
        }
        return ZR_CUSTOM_READ_DONE;
    }

    zR_SerializableResObjectGroup* m_pResGroup = nullptr; // the animation's, not owned
    std::int16_t m_nPsFrIndex = 0;
    bool m_bParticleFree = false;
    bool m_bPsProcessLoop = false;
    // Filled by tag 11 and moved out by DSAnimObject::EndRead, which then deletes this carrier. It
    // stays null if the tag did not occur.
    std::unique_ptr<zR_PartSysImpl_Rnd> m_pSystem;

private:
    bool ReadTag(zR_ByteReader* pReader, std::uint8_t nTag)
    {
        std::uint8_t nByte = 0;
        switch (nTag) {
        case 1: {
            std::uint16_t nRaw = 0;
            if (!pReader->ReadU16(&nRaw))
                return false;
            // The reader delivers unsigned 16 bits and the cast restores the sign, so 0xFFFF
            // becomes -1.
            m_nPsFrIndex = static_cast<std::int16_t>(nRaw);
            return true;
        }
        case 2:
            if (!pReader->ReadU8(&nByte))
                return false;
            // Here just the value 1 means true, unlike the raw flags of the other classes, where
            // any non-zero value does.
            m_bParticleFree = nByte == 1;
            return true;
        case 3:
            if (!pReader->ReadU8(&nByte))
                return false;
            m_bPsProcessLoop = nByte == 1;
            return true;
        case 11: {
            auto pSystem = std::make_unique<zR_PartSysImpl_Rnd>(true);
            // The group has to be in place before LoadBinary, since the system needs it while it
            // reads.
            pSystem->SetResourceGroup(m_pResGroup);
            // A system that reports major version 0 after loading is treated as a failed read,
            // which makes CustomRead fail as well.
            if (!pSystem->LoadBinary(pReader) || pSystem->GetVersionMajor() == 0)
                return false;
            // The group may be replaced later in the stream; the system needs
            // it only while it reads.
            if (pSystem->GetResourceGroup() == m_pResGroup)
                pSystem->SetResourceGroup(nullptr);
            // Stored only after a successful load, so a failed one is freed on return and never
            // reaches m_pSystem. A second tag 11 replaces the first system.
            m_pSystem = std::move(pSystem);
            return true;
        }
        default:
            return true;
        }
    }
};

// Model object and stream object in one: what the reader fills is the very node that stays in the
// tree after loading. ResolveFonts relies on this when it casts children back to this class.
// SAnimObject::Clone gives plain model objects instead.
class zR_ComplexAnimRes::DSAnimObject : public SAnimObject, public zR_SerializableObjectImpl<DSAnimObject> {
public:
    DSAnimObject()
    {
        static const bool s_bTable = [this] {
            AddField(1, 4, MemberOffset(&m_nRawId));
            AddFloatField(2, MemberOffset(&m_vDrawOffset.x));
            AddFloatField(3, MemberOffset(&m_vDrawOffset.y));
            AddField(4, 1, MemberOffset(&m_nRawBlendMode));
            AddFloatField(5, MemberOffset(&m_vPosition.x));
            AddFloatField(6, MemberOffset(&m_vPosition.y));
            AddFloatField(7, MemberOffset(&m_vPosition.z));
            AddField(8, 8, MemberOffset(&m_sAnimTag));
            AddField(9, 4, MemberOffset(&m_nRawResourceId));
            AddField(10, 4, MemberOffset(&m_nRawFrame));
            AddField(11, 1, MemberOffset(&m_nRawSubFunc));
            AddField(12, 1, MemberOffset(&m_nRawSbfLoop));
            AddObjectArrayField(13, &DSAnimObject::NewDependParam, 12);
            // Particle data and text have no direct place in the model, so they are read into
            // slots that EndRead converts and frees. Children and dependent parameters go straight
            // into the model's own lists.
            AddObjectField(14, &DSAnimObject::NewParticleData, MemberOffset(&m_pParticleSlot));
            AddObjectArrayField(15, &DSAnimObject::NewChild, 13);
            AddObjectField(16, &DSAnimObject::NewText, MemberOffset(&m_pTextSlot));
            AddField(17, 8, MemberOffset(&m_sResTag));
            AddFloatField(18, MemberOffset(&m_fBlur));
            AddField(19, 1, MemberOffset(&m_nRawGrayscale));
            AddField(21, 1, MemberOffset(&m_nRawCropInit));
            AddField(22, 3, MemberOffset(&m_anRawCrop[0]));
            AddField(23, 3, MemberOffset(&m_anRawCrop[1]));
            AddField(24, 3, MemberOffset(&m_anRawCrop[2]));
            AddField(25, 3, MemberOffset(&m_anRawCrop[3]));
            AddField(31, 8, MemberOffset(&m_sBlurTag));
            AddField(32, 8, MemberOffset(&m_sGrayscaleTag));
            AddField(33, 8, MemberOffset(&m_sTextWidthTag));
            AddField(34, 8, MemberOffset(&m_sTextHeightTag));
            return true;
        }();
        (void)s_bTable;
    }
    // EndRead nulls both slots, so there is something to delete here only if the read stopped
    // before EndRead.
    ~DSAnimObject() override
    {
        delete m_pParticleSlot;
        delete m_pTextSlot;
    }

    // Hands the resource group to the particle data before its content is read, because tag 11
    // passes that group on to the particle system. Without an owner resource the pointer stays
    // null.
    void BeginReadChild(std::uint8_t id, zR_SerializableObject* pChild) override
    {
        auto* pData = dynamic_cast<DSParticleSystemData*>(pChild);
        if (id == 14 && pData && m_pOwnerRes)
            pData->m_pResGroup = m_pOwnerRes->GetResourceGroup();
    }

    void EndRead() override
    {
        m_nId = m_nRawId;
        m_nBlendMode = m_nRawBlendMode;
        m_nResourceId = m_nRawResourceId;
        m_nFrame = m_nRawFrame;
        m_bSubFunc = m_nRawSubFunc != 0;
        m_bSbfLoop = m_nRawSbfLoop != 0;
        m_bGrayscale = m_nRawGrayscale != 0;
        m_bCropRectInit = m_nRawCropInit != 0;
        // The rectangle takes fields 22 to 25 in that order. Without the flag they are ignored and
        // m_cropRect keeps its default.
        if (m_bCropRectInit)
            m_cropRect = zR_Rect(m_anRawCrop[0], m_anRawCrop[1], m_anRawCrop[2], m_anRawCrop[3]);
        // Needs m_nResourceId copied above. Without an owner or a group the path is empty, and
        // LoadTexture then does nothing for this object.
        const zR_SerializableResObjectGroup* pGroup = m_pOwnerRes ? m_pOwnerRes->GetResourceGroup() : nullptr;
        m_sRes = pGroup ? pGroup->GetPath(m_nResourceId) : std::string();
        // The flags and the frame index are taken over only together with a loaded system. A
        // particle record without tag 11 leaves m_bHasParticleSystem as it was and its other
        // values are dropped with the carrier.
        if (auto* pData = dynamic_cast<DSParticleSystemData*>(m_pParticleSlot); pData && pData->m_pSystem) {
            m_bHasParticleSystem = true;
            m_pParticleSystem = std::move(pData->m_pSystem);
            m_nPsFrIndex = pData->m_nPsFrIndex;
            m_bParticleFree = pData->m_bParticleFree;
            m_bPsProcessLoop = pData->m_bPsProcessLoop;
        }
        if (const auto* pSettings = dynamic_cast<const DSAnimText*>(m_pTextSlot)) {
            m_pText = std::make_unique<zR_Text>();
            // The font table may come later in the record: see ResolveFonts.
            m_nFontIndex = pSettings->m_nFontIndex;
            m_pText->SetTextStyle(pSettings->MakeStyle());
            m_fTextOffsetX = pSettings->m_nOffsetX;
            m_fTextOffsetY = pSettings->m_nOffsetY;
            // Zero or a negative width means no limit is set on the text.
            if (pSettings->m_nMaxWidth > 0)
                m_pText->SetMaxWidth(pSettings->m_nMaxWidth);
        }
        // The carriers are spent.
        delete m_pParticleSlot;
        // Nulled so that the destructor does not delete the carrier a second time.
        m_pParticleSlot = nullptr;
        delete m_pTextSlot;
        m_pTextSlot = nullptr;
        m_bDirty = true;
        // Must stay the last step: RegisterLoadedTags reads m_sRes and m_bGrayscale, which are
        // final only after the copying above.
        zR_ComplexAnimRes::CallLoadHook("anim_obj", this);
    }

    // The text's font by its index in the resource's font table, here and in
    // the subtree; an index the table lacks gives the bare font folder.
    void ResolveFonts(const std::map<std::string, std::uint8_t>& mFonts)
    {
        if (m_pText) {
            std::string sFont;
            // The map is keyed by font name and searched by index, so the first name in sorted
            // order wins if two share an index. With {"a": 2, "b": 2} and index 2 the result is
            // "assets/fonts/a".
            for (const auto& font : mFonts) {
                if (font.second == m_nFontIndex) {
                    sFont = font.first;
                    break;
                }
            }
            m_pText->SetRes("assets/fonts/" + sFont);
        }
        // Goes down even if this object has no text of its own, since a child may have one.
        for (auto& pChild : m_vChildren) {
            if (auto* pRead = dynamic_cast<DSAnimObject*>(pChild.get()))
                pRead->ResolveFonts(mFonts);
        }
    }

    // Factory for field 13. The list takes ownership at once and the reader fills the object
    // through the returned pointer, so a parameter whose read fails is freed with its object. Null
    // is returned when the owner is of another class.
    static zR_SerializableObject* NewDependParam(zR_SerializableObject* pOwner)
    {
        auto* pObject = dynamic_cast<DSAnimObject*>(pOwner);
        if (!pObject)
            return nullptr;
        auto* pParam = new DSDependendParam();
        pObject->m_vDependParams.emplace_back(pParam);
        return pParam;
    }
    static zR_SerializableObject* NewChild(zR_SerializableObject* pOwner)
    {
        auto* pObject = dynamic_cast<DSAnimObject*>(pOwner);
        if (!pObject)
            return nullptr;
        auto* pChild = new DSAnimObject();
        // The parent and the owning resource are set before the child is read: its BeginReadChild
        // and EndRead need the resource, and its own children inherit it from here.
        pChild->m_pParent = pObject;
        pChild->m_pOwnerRes = pObject->m_pOwnerRes;
        pObject->m_vChildren.emplace_back(pChild);
        return pChild;
    }
    // The new object belongs to the slot named in the table, not to a model list; EndRead or the
    // destructor frees it.
    static zR_SerializableObject* NewParticleData(zR_ByteReader* /*pReader*/, zR_SerializableObject* /*pOwner*/)
    {
        return new DSParticleSystemData();
    }
    static zR_SerializableObject* NewText(zR_ByteReader* /*pReader*/, zR_SerializableObject* /*pOwner*/)
    {
        return new DSAnimText();
    }

private:
    // An object whose stream lacks field 1 gets the id 65535.
    std::uint16_t m_nRawId = 0xFFFF;
    std::uint8_t m_nRawBlendMode = 0;
    std::uint16_t m_nRawResourceId = 0;
    std::uint16_t m_nRawFrame = 0;
    std::uint8_t m_nRawSubFunc = 0;
    std::uint8_t m_nRawSbfLoop = 0;
    std::uint8_t m_nRawGrayscale = 0;
    std::uint8_t m_nRawCropInit = 0;
    // Signed, so crop edges below zero keep their value.
    std::int16_t m_anRawCrop[4] = {0, 0, 0, 0};
    std::uint8_t m_nFontIndex = 0;
    // Plain base pointers because the reader stores into them by offset. This object owns what
    // they point to and casts it back to the concrete class in EndRead.
    zR_SerializableObject* m_pParticleSlot = nullptr;
    zR_SerializableObject* m_pTextSlot = nullptr;
};

// The vertex members are floats in the stream and in the model alike, so they are read in place
// and no EndRead is needed.
class zR_ComplexAnimRes::DSVertex : public SVertex, public zR_SerializableObjectImpl<DSVertex> {
public:
    DSVertex()
    {
        static const bool s_bTable = [this] {
            AddFloatField(1, MemberOffset(&m_fX));
            AddFloatField(2, MemberOffset(&m_fY));
            AddFloatField(3, MemberOffset(&m_fTu));
            AddFloatField(4, MemberOffset(&m_fTv));
            return true;
        }();
        (void)s_bTable;
    }
};

class zR_ComplexAnimRes::DSTriangle : public STriangle, public zR_SerializableObjectImpl<DSTriangle> {
public:
    DSTriangle()
    {
        static const bool s_bTable = [this] {
            AddField(1, 4, MemberOffset(&m_anRaw[0]));
            AddField(2, 4, MemberOffset(&m_anRaw[1]));
            AddField(3, 4, MemberOffset(&m_anRaw[2]));
            return true;
        }();
        (void)s_bTable;
    }

    void EndRead() override
    {
        // The corners are positions in the vertex list of a grid key.
        // DSAnimFunctionObject::EndRead later gathers them into one index list.
        m_nV0 = m_anRaw[0];
        m_nV1 = m_anRaw[1];
        m_nV2 = m_anRaw[2];
    }

private:
    std::uint16_t m_anRaw[3] = {0, 0, 0};
};

class zR_ComplexAnimRes::DSFrame : public SFrame, public zR_SerializableObjectImpl<DSFrame> {
public:
    // The parameter code must be known at construction, because both the default value and the
    // unit conversion depend on it. The table is built once for all parameters, so it cannot
    // choose a converter per parameter; Convert asks the frame instead.
    explicit DSFrame(int nParam) : m_nParam(nParam)
    {
        static const bool s_bTable = [this] {
            AddFloatField(1, MemberOffset(&m_fT));
            AddFloatField(2, MemberOffset(&m_fValue), &Convert);
            AddField(3, 1, MemberOffset(&m_nRawInterpolation));
            AddFloatField(4, MemberOffset(&m_fBmT));
            AddFloatField(5, MemberOffset(&m_fBmV), &Convert);
            AddFloatField(6, MemberOffset(&m_fFmT));
            AddFloatField(7, MemberOffset(&m_fFmV), &Convert);
            AddObjectArrayField(8, &DSFrame::NewVertex, 13);
            // Compact forms of the same three values.
            AddField(9, 1, MemberOffset(&m_fValue), &Convert);
            // Several ids write the same member, so whichever of them comes last in the stream
            // sets the value.
            AddField(10, 3, MemberOffset(&m_fValue), &Convert);
            AddField(11, 1, MemberOffset(&m_fValue), &Convert);
            AddField(12, 3, MemberOffset(&m_fBmV), &Convert);
            AddField(13, 3, MemberOffset(&m_fBmV), &Convert);
            AddFloatField(14, MemberOffset(&m_fBmV), &Convert);
            AddField(15, 3, MemberOffset(&m_fFmV), &Convert);
            AddField(16, 3, MemberOffset(&m_fFmV), &Convert);
            AddFloatField(17, MemberOffset(&m_fFmV), &Convert);
            AddField(18, 8, MemberOffset(&m_sTag));
            AddField(21, 1, MemberOffset(&m_nRawHasCrop));
            AddField(22, 3, MemberOffset(&m_anRawCrop[0]));
            AddField(23, 3, MemberOffset(&m_anRawCrop[1]));
            AddField(24, 3, MemberOffset(&m_anRawCrop[2]));
            AddField(25, 3, MemberOffset(&m_anRawCrop[3]));
            return true;
        }();
        (void)s_bTable;
        // Scale, alpha and colours start at 1 and other parameters at 0, so a key without a stored
        // value is neutral. The defaults are already in model units: 1 here equals a stored alpha
        // of 255. The range test needs the codes from ZR_ANIM_ALPHA to ZR_ANIM_COLOR_B to stay
        // contiguous, here and in Convert.
        const bool bOne = nParam == ZR_ANIM_SCALE_X || nParam == ZR_ANIM_SCALE_Y ||
                          (nParam >= ZR_ANIM_ALPHA && nParam <= ZR_ANIM_COLOR_B);
        m_fValue = bOne ? 1.0f : 0.0f;
        m_fFmV = m_fValue;
        m_fBmV = m_fValue;
    }

    // Angles are stored in degrees, alpha and colours as 0..255.
    static float Convert(zR_SerializableObject* pObject, float* pValue)
    {
        const auto* pFrame = dynamic_cast<const DSFrame*>(pObject);
        const int nParam = pFrame ? pFrame->m_nParam : ZR_ANIM_OTHER_LINE;
        // For an angle, 90 becomes about 1.5708 radians. For alpha or a colour, 51 becomes 0.2.
        // Other parameters pass unchanged, as do objects that are not a DSFrame.
        if (nParam == ZR_ANIM_ANGLE)
            return *pValue * 3.141592f / 180.0f;
        if (nParam >= ZR_ANIM_ALPHA && nParam <= ZR_ANIM_COLOR_B)
            return *pValue / 255.0f;
        return *pValue;
    }

    void EndRead() override
    {
        m_nInterpolation = m_nRawInterpolation;
        // Handles only matter for Bezier keys.
        if (m_nInterpolation < 4) {
            // For interpolation codes 0 to 3 both handles are laid on the key itself, replacing
            // whatever the stream gave. Codes from 4 up keep the stored handles.
            m_fFmT = m_fBmT = m_fT;
            m_fFmV = m_fBmV = m_fValue;
        }
        // A null m_pCropRect means the key carries no crop, so the rectangle is created only when
        // the flag is set.
        if (m_nRawHasCrop != 0)
            m_pCropRect = std::make_unique<zR_Rect>(m_anRawCrop[0], m_anRawCrop[1], m_anRawCrop[2], m_anRawCrop[3]);
        // The hook only registers tags, so keys without one skip the call. The value is final and
        // converted by now.
        if (!m_sTag.empty())
            zR_ComplexAnimRes::CallLoadHook("frame", this);
    }

    static zR_SerializableObject* NewVertex(zR_SerializableObject* pOwner)
    {
        auto* pFrame = dynamic_cast<DSFrame*>(pOwner);
        if (!pFrame)
            return nullptr;
        // The list is created with the first vertex, so a null list means a key without a grid.
        // CopyInto and ApplyValueByTag test for that.
        if (!pFrame->m_pGridVertices)
            pFrame->m_pGridVertices = std::make_unique<SVertexList>();
        auto* pVertex = new DSVertex();
        pFrame->m_pGridVertices->emplace_back(pVertex);
        return pVertex;
    }

private:
    int m_nParam;
    std::uint8_t m_nRawInterpolation = 0;
    std::uint8_t m_nRawHasCrop = 0;
    std::int16_t m_anRawCrop[4] = {0, 0, 0, 0};
};

// The key of a text line. It shares the ids 1, 3 and 18 with DSFrame but has no value, handles or
// conversion; field 19 carries the text. Both kinds of key live in the same frame list of a line.
class zR_ComplexAnimRes::DSTextFrame : public STextFrame, public zR_SerializableObjectImpl<DSTextFrame> {
public:
    DSTextFrame()
    {
        static const bool s_bTable = [this] {
            AddFloatField(1, MemberOffset(&m_fT));
            AddField(3, 1, MemberOffset(&m_nRawInterpolation));
            AddField(18, 8, MemberOffset(&m_sTag));
            AddField(19, 8, MemberOffset(&m_sText));
            return true;
        }();
        (void)s_bTable;
    }

    void EndRead() override
    {
        m_nInterpolation = m_nRawInterpolation;
        if (!m_sTag.empty())
            zR_ComplexAnimRes::CallLoadHook("text_frame", this);
    }

private:
    std::uint8_t m_nRawInterpolation = 0;
};

class zR_ComplexAnimRes::DSAnimLine : public SAnimLine, public zR_SerializableObjectImpl<DSAnimLine> {
public:
    DSAnimLine()
    {
        static const bool s_bTable = [this] {
            AddField(1, 1, MemberOffset(&m_nRawParam));
            AddField(2, 1, MemberOffset(&m_nRawLoop));
            AddField(3, 4, MemberOffset(&m_nRawLoopFrame));
            AddObjectArrayField(4, &DSAnimLine::NewKey, 13);
            AddObjectArrayField(5, &DSAnimLine::NewTriangle, 13);
            return true;
        }();
        (void)s_bTable;
    }

    // Tracks the greatest key time, not that of the last key: keys at 0, 2.5 and 1 give 2.5. The
    // maximum passes up through the track to the length of the function.
    void EndReadItem(std::uint8_t id, zR_SerializableObject* pElement) override
    {
        if (const auto* pFrame = dynamic_cast<const SFrame*>(pElement); id == 4 && pFrame)
            m_fLongest = std::max(m_fLongest, pFrame->m_fT);
    }

    void EndRead() override
    {
        m_nParam = m_nRawParam;
        m_bLoop = m_nRawLoop != 0;
        // A loop key that does not exist loops back to the first.
        m_nLoopFrame = m_nRawLoopFrame < m_vFrames.size() ? m_nRawLoopFrame : 0;
    }

    // The keys are made for the code read so far: the code must come first.
    static zR_SerializableObject* NewKey(zR_SerializableObject* pOwner)
    {
        auto* pLine = dynamic_cast<DSAnimLine*>(pOwner);
        if (!pLine)
            return nullptr;
        // A text line needs keys that hold a string; other codes get numeric keys, which take the
        // code along for their defaults and conversion.
        if (pLine->m_nRawParam == ZR_ANIM_TEXT) {
            auto* pKey = new DSTextFrame();
            pLine->m_vFrames.emplace_back(pKey);
            return pKey;
        }
        auto* pKey = new DSFrame(pLine->m_nRawParam);
        pLine->m_vFrames.emplace_back(pKey);
        return pKey;
    }
    static zR_SerializableObject* NewTriangle(zR_SerializableObject* pOwner)
    {
        auto* pLine = dynamic_cast<DSAnimLine*>(pOwner);
        if (!pLine)
            return nullptr;
        auto* pTriangle = new DSTriangle();
        pLine->m_vTriangles.emplace_back(pTriangle);
        return pTriangle;
    }

    float m_fLongest = 0.0f;

private:
    // Keys read before field 1 would be made for this code: numeric, starting at 0 and without
    // conversion.
    std::uint8_t m_nRawParam = ZR_ANIM_OTHER_LINE;
    std::uint8_t m_nRawLoop = 0;
    std::uint16_t m_nRawLoopFrame = 0;
};

class zR_ComplexAnimRes::DSAnimFunctionObject : public SAnimFunctionObject,
                                                 public zR_SerializableObjectImpl<DSAnimFunctionObject> {
public:
    DSAnimFunctionObject()
    {
        static const bool s_bTable = [this] {
            AddField(1, 4, MemberOffset(&m_nRawObjectId));
            AddObjectArrayField(2, &DSAnimFunctionObject::NewLine, 12);
            return true;
        }();
        (void)s_bTable;
    }

    // Takes over the maximum that each line gathered from its keys, ready for
    // DSFunction::EndReadItem.
    void EndReadItem(std::uint8_t /*id*/, zR_SerializableObject* pElement) override
    {
        if (const auto* pLine = dynamic_cast<const DSAnimLine*>(pElement))
            m_fLongest = std::max(m_fLongest, pLine->m_fLongest);
    }

    void EndRead() override
    {
        m_nObjectId = m_nRawObjectId;
        // Looks the object up in the resource while it is still being read, so the object has to
        // come before the function in the stream for its grid triangles to be attached. If it is
        // not found, the track stays valid and just the triangles are not handed over.
        SAnimObject* pObject = m_pOwnerRes ? m_pOwnerRes->FindObjectById(m_nObjectId, true) : nullptr;
        if (!pObject)
            return;
        for (const auto& pLine : m_vLines) {
            if (pLine->m_nParam != ZR_ANIM_GRID)
                continue;
            // Flattens the triangles into one list, three indices each: (0, 1, 2) and (2, 1, 3)
            // become 0 1 2 2 1 3. The casts lose nothing, because the corners were read as 16-bit
            // values.
            auto pIndices = std::make_unique<zR_IndexList>();
            for (const auto& pTriangle : pLine->m_vTriangles) {
                pIndices->Add(static_cast<std::uint16_t>(pTriangle->m_nV0));
                pIndices->Add(static_cast<std::uint16_t>(pTriangle->m_nV1));
                pIndices->Add(static_cast<std::uint16_t>(pTriangle->m_nV2));
            }
            // The list belongs to the object, not to the track, so a later grid line for the same
            // object replaces it.
            pObject->m_pGridTriangles = std::move(pIndices);
        }
    }

    static zR_SerializableObject* NewLine(zR_SerializableObject* pOwner)
    {
        auto* pTrack = dynamic_cast<DSAnimFunctionObject*>(pOwner);
        if (!pTrack)
            return nullptr;
        auto* pLine = new DSAnimLine();
        pTrack->m_vLines.emplace_back(pLine);
        return pLine;
    }

    // Set by DSFunction::BeginReadItem and not owned. EndRead needs it to find the animated
    // object.
    zR_ComplexAnimRes* m_pOwnerRes = nullptr;
    float m_fLongest = 0.0f;

private:
    std::uint16_t m_nRawObjectId = 0xFFFF;
};

class zR_ComplexAnimRes::DSFunction : public SFunction, public zR_SerializableObjectImpl<DSFunction> {
public:
    DSFunction()
    {
        static const bool s_bTable = [this] {
            AddField(1, 8, MemberOffset(&m_sName));
            AddField(2, 1, MemberOffset(&m_nRawLoop));
            AddObjectArrayField(3, &DSFunction::NewTrack, 13);
            return true;
        }();
        (void)s_bTable;
    }

    // NewTrack leaves the owner unset, so it is passed on here, before the track's EndRead looks
    // for its object.
    void BeginReadItem(std::uint8_t /*id*/, zR_SerializableObject* pElement) override
    {
        if (auto* pTrack = dynamic_cast<DSAnimFunctionObject*>(pElement))
            pTrack->m_pOwnerRes = m_pOwnerRes;
    }

    void EndReadItem(std::uint8_t /*id*/, zR_SerializableObject* pElement) override
    {
        auto* pTrack = dynamic_cast<DSAnimFunctionObject*>(pElement);
        // Guards the move below: the element must be the track held in m_pReadingTrack, or a
        // different one would be filed under this id.
        if (!pTrack || pTrack != m_pReadingTrack.get())
            return;
        // The function lasts as long as its longest track. The value must be taken before the
        // move, while m_pReadingTrack still holds the track.
        m_fLength = std::max(m_fLength, pTrack->m_fLongest);
        // A second track of the same object replaces (and frees) the first.
        m_mTracks[pTrack->m_nObjectId] = std::move(m_pReadingTrack);
    }

    void EndRead() override
    {
        // The loop flag, the tracks and the length have to be final before AdoptFunction passes
        // the function to the resource.
        m_bLoop = m_nRawLoop != 0;
        if (m_pOwnerRes)
            m_pOwnerRes->AdoptFunction(this);
    }

    static zR_SerializableObject* NewTrack(zR_SerializableObject* pOwner)
    {
        auto* pFunction = dynamic_cast<DSFunction*>(pOwner);
        if (!pFunction)
            return nullptr;
        // Held here until it completes; a track that fails is freed with the function.
        pFunction->m_pReadingTrack = std::make_unique<DSAnimFunctionObject>();
        return pFunction->m_pReadingTrack.get();
    }

    zR_ComplexAnimRes* m_pOwnerRes = nullptr;

private:
    std::uint8_t m_nRawLoop = 0;
    // Holds the track being read. EndReadItem empties it by moving the track into the map under
    // its object id, which is known only after the track's own EndRead.
    std::unique_ptr<DSAnimFunctionObject> m_pReadingTrack;
};

// ---- the resource's part ----

zR_SerializableObject* zR_ComplexAnimRes::NewObject(zR_SerializableObject* pOwner)
{
    auto* pRes = dynamic_cast<zR_ComplexAnimRes*>(pOwner);
    if (!pRes)
        return nullptr;
    auto* pObject = new DSAnimObject();
    // Set before reading starts, since the object's hooks use it and NewChild copies it down the
    // subtree.
    pObject->m_pOwnerRes = pRes;
    pRes->m_vObjects.emplace_back(pObject);
    return pObject;
}

zR_SerializableObject* zR_ComplexAnimRes::NewFunction(zR_SerializableObject* pOwner)
{
    auto* pRes = dynamic_cast<zR_ComplexAnimRes*>(pOwner);
    if (!pRes)
        return nullptr;
    auto* pFunction = new DSFunction();
    pFunction->m_pOwnerRes = pRes;
    // A function waits in m_vReading while it is read and is handed over by its own EndRead, so
    // one that fails halfway never gets to AdoptFunction.
    pRes->m_vReading.emplace_back(pFunction);
    return pFunction;
}

void zR_ComplexAnimRes::EndRead()
{
    m_bCalc = m_nRawCalc != 0;
    // Only now is the font table surely read, whichever order the fields came in.
    for (auto& pObject : m_vObjects) {
        if (auto* pRead = dynamic_cast<DSAnimObject*>(pObject.get()))
            pRead->ResolveFonts(m_mFonts);
    }
}

// Installs the tag hook for just this read and removes it afterwards, whether the read succeeded
// or not. A null reader fails before anything is changed. After a failed read this method itself
// undoes nothing of what was already stored.
bool zR_ComplexAnimRes::LoadBinary(zR_ByteReader* pReader)
{
    if (!pReader)
        return false;
    s_pLoadHook = &zR_ComplexAnimRes::RegisterLoadedTags;
    s_pLoadingRes = this;
    const bool bRead = pReader->ReadObject(static_cast<zR_SerializableObject*>(this));
    s_pLoadHook = nullptr;
    s_pLoadingRes = nullptr;
    return bRead;
}

zR_ComplexAnimRes::LoadHook zR_ComplexAnimRes::GetLoadHook() { return s_pLoadHook; }

zR_ComplexAnimRes* zR_ComplexAnimRes::GetLoadingResource() { return s_pLoadingRes; }

void zR_ComplexAnimRes::CallLoadHook(const char* szKind, zR_SerializableObject* pObject)
{
    // The reading classes can call this unconditionally: without a load in progress it has no
    // effect.
    if (s_pLoadHook && s_pLoadingRes)
        s_pLoadHook(szKind, pObject, s_pLoadingRes);
}

// Collects the tags met during a load, each with its starting value, in the maps of the resource.
// If a tag occurs more than once, the object or key completed last sets the value. An unknown
// kind, or a null one, matches no branch and is ignored.
void zR_ComplexAnimRes::RegisterLoadedTags(const char* szKind, zR_SerializableObject* pObject,
                                           zR_ComplexAnimRes* pRes)
{
    if (!pObject || !pRes)
        return;
    const std::string sKind = szKind ? szKind : "";
    if (sKind == "anim_obj") {
        const auto* pAnimObject = dynamic_cast<const SAnimObject*>(pObject);
        if (!pAnimObject)
            return;
        if (!pAnimObject->m_sResTag.empty())
            pRes->m_mResTags[pAnimObject->m_sResTag] = pAnimObject->m_sRes;
        if (!pAnimObject->m_sBlurTag.empty())
            pRes->m_mBlurTags[pAnimObject->m_sBlurTag] = pAnimObject->m_fBlur;
        if (!pAnimObject->m_sGrayscaleTag.empty())
            pRes->m_mGrayscaleTags[pAnimObject->m_sGrayscaleTag] = pAnimObject->m_bGrayscale;
        // The text tags are registered with 0 as a starting value; nothing is measured here.
        if (!pAnimObject->m_sTextWidthTag.empty())
            pRes->m_mTextWidthTags[pAnimObject->m_sTextWidthTag] = 0.0f;
        if (!pAnimObject->m_sTextHeightTag.empty())
            pRes->m_mTextHeightTags[pAnimObject->m_sTextHeightTag] = 0.0f;
    } else if (sKind == "frame") {
        // Registers the value in model units: an alpha key stored as 51 is entered as 0.2 and an
        // angle in radians.
        if (const auto* pFrame = dynamic_cast<const SFrame*>(pObject); pFrame && !pFrame->m_sTag.empty())
            pRes->m_mValueTags[pFrame->m_sTag] = pFrame->m_fValue;
    } else if (sKind == "text_frame") {
        if (const auto* pFrame = dynamic_cast<const STextFrame*>(pObject); pFrame && !pFrame->m_sTag.empty())
            pRes->m_mTextTags[pFrame->m_sTag] = pFrame->m_sText;
    }
}
