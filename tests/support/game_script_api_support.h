// The world the game script API tests call into: the engine's script world
// with the game's functions registered after the engine's, and a listener
// that records the messages it is sent and answers them with fixed keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/data/data_tree.h"
#include "core/messages/listener_base.h"
#include "core/messages/message_id.h"
#include "game/script/game_script_api.h"
#include "support/script_api_support.h"

class GameScriptApiTest : public ScriptApiTest {
protected:
    GameScriptApiTest() { RegisterGameScriptFunctions(*m_pHub); }
};

// Records each message as "<name> <payload>" and lets the test answer it.
class MessageRecorder : public zR_Listener {
public:
    using Answer = std::function<void(zR_DataTable&)>;

    void Listen(const zR_MessageId& id, Answer answer = {})
    {
        m_vAnswers.emplace_back(&id, std::move(answer));
        zR_Mediator::GetInstance()->Subscribe(id, this);
    }

    void OnMessage(const zR_MessageId& id, zR_DataTable* pTable) override
    {
        m_vMessages.push_back(id.GetName() + " " + DescribeData(pTable));
        for (auto& entry : m_vAnswers) {
            if (entry.first == &id && entry.second && pTable)
                entry.second(*pTable);
        }
    }

    std::vector<std::string> m_vMessages;

private:
    std::vector<std::pair<const zR_MessageId*, Answer>> m_vAnswers;
};
