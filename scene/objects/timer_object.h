// An invisible scene object that counts its "time" down while "playing" and,
// on reaching zero, stops and queues its end trigger with its own name as
// sender. With "infinite" it counts up instead and never fires.
#pragma once

#include <string>

#include "core/data/data_script_function.h"
#include "scene/objects/object.h"

class zR_TimerObj : public zR_Object {
public:
    zR_TimerObj();
    explicit zR_TimerObj(const std::string& sName);
    ~zR_TimerObj() override;

    // "infinite", "endtrig", "playing", "time", after the object's keys.
    void Load(const zR_DataTable& table) override;
    void Save(zR_DataTable& table, bool bWithRuntime) override;
    std::string GetTypeName() const override;
    void Init() override;
    void Process(const zR_FrameTime& frameTime) override;

    float GetTime() const { return m_fTime; }
    bool IsInfinite() const { return m_bInfinite; }
    bool IsPlaying() const { return m_bPlaying; }
    const zR_DataScriptFunction& GetEndTrigger() const { return m_endTrigger; }

private:
    static const zR_PropertyTable<zR_TimerObj>& GetTimerPropertyTable();

    float m_fTime = 0.0f;
    bool m_bInfinite = false;
    bool m_bPlaying = false;
    zR_DataScriptFunction m_endTrigger;
};
