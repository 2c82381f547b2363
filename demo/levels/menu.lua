-- name=menu
-- The main menu: making, choosing and deleting players, and the way into
-- the game.

-- Rows the list shows at once: its height over its cell size.
local SHOWN = 5
local panel = nil
-- The rows made so far, one per player: copies of the template row.
local rows_made = 0

local function Names()
  return GetProfileList()
end

-- A name as typed, in a text that reads markup: "<<>" is a plain "<", so
-- a "<" of the name opens no tag.
local function AsTyped(name)
  return (name:gsub("<", "<<>"))
end

local function RowName(index)
  return "menu_row_" .. index
end

local function MakeRows(count)
  while rows_made < count do
    local row = RowName(rows_made)
    zr.obj.Clone("menu_row", "_" .. rows_made, 1, "menu_rows")
    zr.obj.Set(row, {event_mdown = "menu.OnRow(" .. rows_made .. ")", event_menter = "demo.Enter('" .. row .. "')",
                     event_mleave = "demo.Leave('" .. row .. "')"})
    rows_made = rows_made + 1
  end
end

-- The arrows beside the list show that rows lie above or below its view.
local function ShowScrollCues()
  local pos = zr.obj.Get("menu_list").scrollpos or 0
  local count = #Names()
  zr.obj.Set("menu_list_up", {visible = count > SHOWN and pos > 0})
  zr.obj.Set("menu_list_down", {visible = pos + SHOWN < count})
end
public.OnListScrolled = ShowScrollCues

local function Refresh()
  local names = Names()
  local current = GetCurrentProfile()
  MakeRows(#names)
  local current_row = nil
  zr.obj.Set("menu_selected", {visible = false})
  for i = 0, rows_made - 1 do
    zr.obj.Attach(RowName(i), "menu_rows")
  end
  for i, name in ipairs(names) do
    local row = RowName(i - 1)
    zr.obj.Attach(row, "menu_list")
    zr.obj.Set("menu_row_text_" .. (i - 1), {text = AsTyped(name)})
    if name == current then
      current_row = i - 1
      zr.obj.Attach("menu_selected", row)
      zr.obj.Set("menu_selected", {visible = true, pos_x = 0, pos_y = 0})
    end
  end
  -- The current player's row in view, so that the status line never greets
  -- a player out of sight; a shorter list is not left scrolled past its end.
  local pos = zr.obj.Get("menu_list").scrollpos or 0
  local scrolled = pos
  if current_row then scrolled = math.max(current_row - SHOWN + 1, math.min(scrolled, current_row)) end
  scrolled = math.min(scrolled, math.max(0, #names - SHOWN))
  if scrolled ~= pos then
    zr.obj.Set("menu_list", {scrollpos = scrolled})
  end
  ShowScrollCues()
  if #names > 0 and current ~= "za_noprofiles" and current ~= "za_error" then
    zr.obj.Set("menu_status", {text = StringGet("menu_welcome", AsTyped(current), demo.CountDone(), #demo.STEPS)})
  else
    zr.obj.Set("menu_status", {text = StringGet("menu_no_profile")})
  end
end

local function Select(name)
  SetCurrentProfile(name)
  -- A new player has no save yet: nothing of the last one's game is kept.
  if not LoadCurrentProfile() or type(za_global.progress) ~= "table" then
    za_global = {progress = {}}
  end
  Refresh()
end

-- The name field takes the keys, and shows its caret, whenever no panel is
-- open, so a name typed as the menu shows is the field's; keys it takes are
-- never a cheater's aids. It holds the hint in the player's language until
-- the first key clears it.
local function HintShown()
  return (zr.obj.Get("menu_edit").text or "") == StringGet("menu_name_hint")
end

local function ShowField()
  local keys = not panel
  -- Every change of the field arms its clearing again: armed for the hint
  -- only, so a name typed before a panel opened is kept.
  zr.obj.Set("menu_edit", {input = keys, active = keys, clearonfirstinput = HintShown()})
end

local function ShowHint()
  zr.obj.Set("menu_edit", {text = StringGet("menu_name_hint")})
  ShowField()
end

-- The typed name without the spaces around it; nil for the hint or nothing.
local function TypedName()
  if HintShown() then return nil end
  local text = zr.obj.Get("menu_edit").text or ""
  local name = text:match("^%s*(.-)%s*$")
  if name == "" then return nil end
  return name
end
public.TypedName = TypedName

-- The player Delete removes: the one current as the menu opens, chosen
-- with a row or made with New. A delete makes another player current but
-- chooses none, so a second click deletes nobody.
local chosen = nil

function public.Start()
  zr.obj.Attach("menu_scene", "za_level_internal")
  zr.mod.Load("assets/shared/demo")
  demo.BeginLevel(false)
  PlaySoundtrack("assets/sounds/music/theme", true, 1.0)
  ShowHint()
  chosen = GetCurrentProfile()
  Refresh()
  if demo.IsAutoplay() then
    public.StartAutoplay()
  end
end

function public.OnRow(index)
  local name = Names()[index + 1]
  if name then
    PlaySfx("assets/sounds/sfx/click", false)
    chosen = name
    Select(name)
  end
end

function public.OnNew()
  if panel then return end
  local name = TypedName()
  if not name then
    zr.obj.Set("menu_status", {text = StringGet("menu_name_needed")})
    return
  end
  PlaySfx("assets/sounds/sfx/click", false)
  if not AddProfile(name) then
    zr.obj.Set("menu_status", {text = StringGet("menu_name_taken", AsTyped(name))})
    return
  end
  ShowHint()
  chosen = name
  -- Current before the save, so that the list on disk has the new player
  -- current even if the game ends right after.
  Select(name)
  SaveProfiles()
end

function public.OnDelete()
  for _, name in ipairs(Names()) do
    if name == chosen then
      chosen = nil
      PlaySfx("assets/sounds/sfx/click", false)
      DeleteProfile(name)
      local rest = Names()
      if rest[1] then
        Select(rest[1])
      else
        Refresh()
      end
      zr.obj.Set("menu_status", {text = StringGet("menu_deleted", AsTyped(name))})
      return
    end
  end
end

function public.OnPlay()
  local current = GetCurrentProfile()
  if current == "za_noprofiles" or current == "za_error" then
    return
  end
  PlaySfx("assets/sounds/sfx/click", false)
  SwitchLevel("assets/levels/room1", "room1.Start()")
end

function public.OnExtras()
  PlaySfx("assets/sounds/sfx/click", false)
  SwitchLevel("assets/levels/extras", "extras.Start()")
end

-- The guide's pages, every chapter's in order, and the page shown.
local guide_page = 1

local function GuidePages()
  local guide = GetStrategyGuide("assets/guide/guide.xml")
  local pages = {}
  if not guide then return guide, pages end
  for _, chapter in ipairs(guide.chapters or {}) do
    for i, page in ipairs(chapter.pages or {}) do
      pages[#pages + 1] = {chapter = chapter, index = i}
    end
  end
  return guide, pages
end

-- The contents, then the page shown, with its chapter and number.
function public.GuideText()
  local guide, pages = GuidePages()
  if not guide then return "" end
  local lines = {guide.toc.header or ""}
  for i, title in ipairs(guide.toc.chapters or {}) do
    lines[#lines + 1] = i .. ". " .. title
  end
  local shown = pages[guide_page]
  if shown then
    lines[#lines + 1] = ""
    lines[#lines + 1] = StringGet("guide_page", shown.chapter.header, shown.index, #shown.chapter.pages)
    lines[#lines + 1] = (shown.chapter.pages[shown.index].text:gsub("&nl&", "\n"))
  end
  return table.concat(lines, "\n")
end

function public.GuidePageCount()
  local _, pages = GuidePages()
  return #pages
end

function public.OnQuit()
  SaveSettings()
  Quit()
end

local function SettingsText()
  return StringGet("settings_music", math.floor(GetSoundVolume("soundtrack") * 100 + 0.5)) .. "\n" ..
         StringGet("settings_fullscreen", StringGet(GetFullScreen() and "settings_on" or "settings_off"))
end

-- Alt+Enter (or SetFullScreen) while the settings are open: the display
-- change is announced after the settings took the new mode.
local function OnDisplayChanged()
  if panel == "settings" then
    zr.obj.Set("menu_panel_body", {text = SettingsText()})
  end
end

-- The simple panels; nil closes the one that is open. An open panel is
-- modal: the shade under it takes every click and hover outside it.
function public.OnPanel(which)
  if which ~= panel then guide_page = 1 end
  panel = which
  zr.obj.Set("menu_shade", {visible = which ~= nil, input = which ~= nil})
  zr.obj.Set("menu_panel", {visible = which ~= nil, input = which ~= nil})
  -- Listened to only while the settings show the mode.
  zr.msg.Unsubscribe("Event_Application_ToggleFullScreen", OnDisplayChanged)
  if which == "settings" then
    zr.msg.Subscribe("Event_Application_ToggleFullScreen", OnDisplayChanged)
  end
  -- Keys typed while a panel is open are not the name field's.
  ShowField()
  local buttons = which == "settings" or which == "guide"
  for _, side in ipairs({"left", "right"}) do
    zr.obj.Set("menu_panel_" .. side, {visible = buttons, input = buttons})
    zr.obj.Set("menu_panel_" .. side .. "_text", {visible = buttons})
  end
  zr.obj.Set("menu_panel_keys", {input = which == "guide", text = ""})
  if not which then return end
  PlaySfx("assets/sounds/sfx/click", false)
  local body = ""
  if which == "settings" then
    body = SettingsText()
    zr.obj.Set("menu_panel_left_text", {text = StringGet("settings_quieter")})
    zr.obj.Set("menu_panel_right_text", {text = StringGet("settings_louder")})
  elseif which == "guide" then
    body = public.GuideText()
    zr.obj.Set("menu_panel_left_text", {text = StringGet("guide_previous")})
    zr.obj.Set("menu_panel_right_text", {text = StringGet("guide_next")})
  end
  zr.obj.Set("menu_panel_title", {text = StringGet(which .. "_title")})
  zr.obj.Set("menu_panel_body", {text = body})
end

-- The music a step quieter or louder (the settings are saved at once, so
-- they persist), or the guide's page before or after, wrapping round.
function public.OnPanelButton(step)
  if panel == "settings" then
    local volume = math.floor(GetSoundVolume("soundtrack") * 10 + 0.5) + step
    SetSoundVolume("soundtrack", math.max(0, math.min(10, volume)) / 10)
    SaveSettings()
  elseif panel == "guide" then
    local count = public.GuidePageCount()
    if count > 0 then guide_page = (guide_page - 1 + step) % count + 1 end
  end
  public.OnPanel(panel)
end

-- Unattended runs. The first makes a player, plays and comes back here;
-- then a cheater uses the cheat aids in the hall and is deleted. The second
-- run continues the saved player and checks the progress came back.
local RUN_NAME = "Ann"
local CHEATER = "cheater"
local SCREENSHOT_KEY = 83

local function HasName(name)
  for _, n in ipairs(Names()) do
    if n == name then return true end
  end
  return false
end

-- The player the profile list on disk has current, as the next start would
-- read it: its "current" is an index into the list, whose order is
-- GetProfileList's.
local LIST_FILE = "save/profile_list.json"
local function SavedCurrent()
  local text = zr.file.IsExist(LIST_FILE) and zr.file.GetFileText(LIST_FILE)
  local index = text and tonumber(text:match('"current"%s*:%s*(%-?%d+)'))
  return index and Names()[index + 1]
end

local function CheckSavedCurrent(name)
  local saved = SavedCurrent()
  if saved ~= name then
    demo.Fail("right after New the profile list on disk has " .. tostring(saved) .. " current, not " .. name)
  end
end

-- Where the list shows a player's row: centred while all fit, else from
-- the top of the list's view at its scroll position.
local function RowY(index, count)
  if count <= SHOWN then
    return (200 - count * 40) / 2 + 270 + 20 + index * 40
  end
  return 270 + 20 + (index - (zr.obj.Get("menu_list").scrollpos or 0)) * 40
end

-- An open panel is modal: a click on any button outside it (and on one it
-- covers) runs nothing, and the pointer over one lights nothing. The first
-- step clicks them all with the handlers standing in for recorders, the
-- second checks and puts the handlers back.
local MODAL_HANDLERS = {"OnRow", "OnNew", "OnDelete", "OnPlay", "OnExtras", "OnPanel", "OnQuit"}
local function ModalSteps(rows)
  local reached, saved = {}, {}
  return {
    function()
      for _, name in ipairs(MODAL_HANDLERS) do
        saved[name] = public[name]
        public[name] = function() reached[#reached + 1] = name end
      end
      -- The visible parts of Settings, Extras, Guide, Quit, the name field,
      -- New and Delete, the row of every player, and Play under the panel.
      local points = {{850, 330}, {850, 400}, {850, 470}, {850, 540}, {200, 520}, {170, 590}, {260, 590}, {430, 590}}
      for i = 0, rows - 1 do points[#points + 1] = {200, RowY(i, rows)} end
      for _, p in ipairs(points) do demo.Click(p[1], p[2]) end
      zr.dbg.FireInputEvent(850, 540, 5)
      return 0.3
    end,
    function()
      for _, name in ipairs(MODAL_HANDLERS) do public[name] = saved[name] end
      if #reached > 0 then
        demo.Fail("buttons outside the open " .. tostring(panel) .. " panel still work: " ..
                  table.concat(reached, ", "))
      end
      if zr.obj.Get("menu_quit").res ~= "assets/menu/button" then
        demo.Fail("Quit lights up under the pointer beside the open " .. tostring(panel) .. " panel")
      end
      return 0.1
    end,
  }
end

-- Four screenshots a quarter of a second apart, so that a caret blinking
-- in the panel would show in some and not in others (demo_autoplay compares
-- them).
local function BlinkShots(name)
  local steps = {}
  for i = 1, 4 do
    steps[i] = function() zr.dbg.Screenshot("save/autoplay_" .. name .. "_" .. i) return 0.25 end
  end
  return steps
end

local function Append(list, more)
  for _, step in ipairs(more) do list[#list + 1] = step end
  return list
end

local function BodyHas(text)
  return string.find(zr.obj.Get("menu_panel_body").text or "", text, 1, true) ~= nil
end

-- The panel's text on one line, for a log line.
local function PanelText()
  return ((zr.obj.Get("menu_panel_body").text or ""):gsub("\n", " / "))
end

-- The players' saves in the save folder, p_NNNNNN.json (the ids the
-- unattended runs come to).
local function SaveCount()
  local count = 0
  for id = 0, 19 do
    if zr.file.IsExist(string.format("save/p_%06d.json", id)) then count = count + 1 end
  end
  return count
end

-- Deleted as a player does it: the row chosen, then Delete.
local function DeleteByRow(name)
  for i, n in ipairs(Names()) do
    if n == name then
      public.OnRow(i - 1)
      public.OnDelete()
      return
    end
  end
end

-- Seven players: the list scrolls to the last one, which can be chosen,
-- and the arrows beside it show where rows are out of view. A double click
-- on Delete deletes only the player chosen. The six made here are deleted
-- again.
local MORE_PLAYERS = {"Bea", "Cy", "Dan", "Eve", "Fay", "Gus"}
local function ManyPlayersSteps()
  local C = demo.Click
  local steps = {}
  local saves = 0
  local function Cues(up, down, when)
    local shown_up = zr.obj.Get("menu_list_up")
    local shown_down = zr.obj.Get("menu_list_down")
    if not (shown_up and shown_up.visible == up and shown_down and shown_down.visible == down) then
      demo.Fail("the list's arrows " .. when .. " do not show " .. (up and "rows above" or "no rows above") ..
                " and " .. (down and "rows below" or "no rows below"))
    end
  end
  for _, name in ipairs(MORE_PLAYERS) do
    Append(steps, {
      function() demo.Type(name) return 0.2 end,
      function() C(170, 590) return 0.4 end,
      function() CheckSavedCurrent(name) return 0.1 end,
    })
  end
  return Append(steps, {
    function()
      if #Names() ~= 7 then demo.Fail("seven players were not made: " .. table.concat(Names(), ", ")) end
      -- The new player's row is brought into view.
      local pos = zr.obj.Get("menu_list").scrollpos or 0
      if not (6 >= pos and 6 < pos + SHOWN) then
        demo.Fail("the seventh player's row is out of view after New (the list shows rows " .. pos + 1 .. " to " ..
                  pos + SHOWN .. ")")
      end
      Cues(true, false, "after the seventh player was made")
      -- Two notches of the wheel away from the player: the list's top.
      for _ = 1, 2 do zr.dbg.FireInputEvent(300, 370, 7, 0, 1) end
      return 0.6
    end,
    function()
      Cues(false, true, "at the top of the list")
      C(300, RowY(1, 7)) return 0.3
    end,
    function()
      if GetCurrentProfile() ~= "Bea" then demo.Fail("the second player's row did not choose Bea") end
      saves = SaveCount()
      C(300, 590) C(300, 590) return 0.3
    end,
    function()
      if #Names() ~= 6 or HasName("Bea") or not HasName(RUN_NAME) or SaveCount() ~= saves - 1 then
        demo.Fail("a double click on Delete with Bea chosen left " .. table.concat(Names(), ", ") .. " and " ..
                  SaveCount() .. " of " .. saves .. " saves")
      end
      if not string.find(zr.obj.Get("menu_status").text or "", "Bea", 1, true) then
        demo.Fail("the status line does not say Bea was deleted: " .. (zr.obj.Get("menu_status").text or ""))
      end
      -- The first player, so that the last one is chosen again below.
      C(300, RowY(0, 6)) return 0.3
    end,
    function()
      if GetCurrentProfile() ~= RUN_NAME then demo.Fail("the first player's row did not choose " .. RUN_NAME) end
      -- Two notches of the wheel towards the player: the list's end.
      for _ = 1, 2 do zr.dbg.FireInputEvent(300, 370, 7, 0, -1) end
      return 0.6
    end,
    function()
      Cues(true, false, "at the end of the list")
      C(300, RowY(5, 6)) return 0.3
    end,
    function()
      if GetCurrentProfile() ~= "Gus" then
        demo.Fail("the seventh player has no row the list reaches: " .. GetCurrentProfile() .. " is current")
      end
      for _, name in ipairs(MORE_PLAYERS) do DeleteByRow(name) end
      return 0.3
    end,
    function()
      if #Names() ~= 1 or GetCurrentProfile() ~= RUN_NAME then
        demo.Fail("the players made for the list were not deleted: " .. table.concat(Names(), ", "))
      end
      Cues(false, false, "with one player")
      return 0.3
    end,
  })
end

-- Names with "<" are shown as typed, not read as markup: each row and the
-- welcome are wider than the same text without the "<" in the rows' font
-- (a text cut at the "<" is narrower). The two players are deleted again.
local MARKUP_NAMES = {"x<y", "x<z"}
local function MarkupNamesSteps()
  local C = demo.Click
  local steps = {}
  for _, name in ipairs(MARKUP_NAMES) do
    Append(steps, {
      function() demo.Type(name) return 0.2 end,
      function() C(170, 590) return 0.4 end,
    })
  end
  local wide = {}
  local function Plain(text) return (text:gsub("<", "")) end
  local shown = {{"menu_row_text_1", MARKUP_NAMES[1]}, {"menu_row_text_2", MARKUP_NAMES[2]},
                 {"menu_status", StringGet("menu_welcome", MARKUP_NAMES[2], 0, #demo.STEPS)}}
  return Append(steps, {
    function()
      if table.concat(Names(), ", ") ~= RUN_NAME .. ", x<y, x<z" then
        demo.Fail("the players x<y and x<z were not made: " .. table.concat(Names(), ", "))
      end
      zr.obj.Clone("menu_row_text", "_plain", 0, "menu_rows")
      return 0.1
    end,
    -- The texts without the "<", one a frame, in a text of the rows' font.
    function() zr.obj.Set("menu_row_text_plain", {text = Plain(shown[1][2])}) return 0.05 end,
    function()
      wide[1] = zr.obj.Get("menu_row_text_plain").draw_width
      zr.obj.Set("menu_row_text_plain", {text = Plain(shown[2][2])}) return 0.05
    end,
    function()
      wide[2] = zr.obj.Get("menu_row_text_plain").draw_width
      zr.obj.Set("menu_row_text_plain", {text = Plain(shown[3][2])}) return 0.05
    end,
    function()
      wide[3] = zr.obj.Get("menu_row_text_plain").draw_width
      zr.obj.Delete("menu_row_text_plain")
      for i, text in ipairs(shown) do
        local width = zr.obj.Get(text[1]).draw_width
        if not (width > wide[i]) then
          demo.Fail(text[1] .. " does not show " .. text[2] .. " whole: " .. width .. " wide, without the < " ..
                    wide[i])
        end
      end
      C(300, RowY(1, 3)) return 0.3
    end,
    function() C(300, 590) return 0.3 end,
    function() C(300, RowY(1, 2)) return 0.3 end,
    function() C(300, 590) return 0.3 end,
    function()
      if #Names() ~= 1 or GetCurrentProfile() ~= RUN_NAME then
        demo.Fail("the players x<y and x<z were not deleted: " .. table.concat(Names(), ", "))
      end
      return 0.3
    end,
  })
end

function public.StartAutoplay()
  if not demo_run then
    zr.dbg.SetFixedDT(1 / 20)
    demo_run = HasName(RUN_NAME) and "second" or "first"
    demo_phase = "start"
  end
  local C = demo.Click
  if demo_run == "first" and demo_phase == "start" then
    demo_phase = "played"
    local function CheckField(when)
      local text = zr.obj.Get("menu_edit").text or ""
      if text == "menu_name_hint" then demo.Fail("the name field shows the id menu_name_hint " .. when) end
    end
    local steps = {
      function()
        CheckField("at the start")
        local edit = zr.obj.Get("menu_edit")
        if edit.text ~= StringGet("menu_name_hint") then demo.Fail("the name field does not show the hint") end
        if not (edit.visible and edit.active and edit.input) then
          demo.Fail("the name field has no keys as the menu opens")
        end
        -- Typed at once, with no click first; the spaces around a name are
        -- not part of it.
        demo.Type(RUN_NAME .. " ") demo.Key(13) return 0.5
      end,
      function()
        if GetCurrentProfile() ~= RUN_NAME then
          demo.Fail("a name typed as the menu opens, and Enter, made no player: " .. table.concat(Names(), ", "))
        end
        CheckSavedCurrent(RUN_NAME)
        CheckField("after New")
        if zr.obj.Get("menu_edit").text ~= StringGet("menu_name_hint") then
          demo.Fail("the name field does not show the hint again after New")
        end
        -- New with only the hint in the field makes no player.
        C(170, 590) return 0.3
      end,
      function()
        if #Names() ~= 1 then demo.Fail("New without a typed name made a player") end
        zr.dbg.FireInputEvent(300, 520, 5) return 0.3
      end,
      function()
        if demo.cursor ~= 0 then
          demo.Fail("the pointer over the name field, where a click does nothing, is the hand")
        end
        -- The widest letters, as many as the field takes.
        demo.Type(string.rep("W", 16)) return 0.3
      end,
      function()
        local typed = zr.obj.Get("menu_edit")
        -- Inside the frame's border of 2 on either side.
        if typed.draw_width > zr.obj.Get("menu_edit_back").draw_width - 4 then
          demo.Fail("a 16-letter name runs past the name field (" .. typed.draw_width .. " wide)")
        end
        for _ = 1, 16 do demo.Key(8) end
        C(780, 330) return 0.5
      end,
      -- Typed while the settings are open: not the field's.
      function() demo.Type("zz") return 0.2 end,
    }
    Append(steps, BlinkShots("settings"))
    Append(steps, ModalSteps(0))
    Append(steps, {
      -- The full screen's words follow the display as it changes (Alt+Enter
      -- changes it the same way).
      function()
        if not BodyHas("Full screen: off") then demo.Fail("the settings do not say the full screen in words") end
        SetFullScreen(true) return 0.5
      end,
      function()
        if not BodyHas("Full screen: on") then demo.Fail("the settings still say: " .. PanelText()) end
        SetFullScreen(false) return 0.5
      end,
      -- Louder, then quieter twice: 0.6, 0.7, 0.6, 0.5.
      function()
        if not BodyHas("Full screen: off") then demo.Fail("the settings still say: " .. PanelText()) end
        C(582, 504) return 0.3
      end,
      function()
        if math.abs(GetSoundVolume("soundtrack") - 0.7) > 0.001 then demo.Fail("Louder did not raise the music") end
        C(442, 504) return 0.3
      end,
      function() C(442, 504) return 0.3 end,
      function() C(512, 594) return 0.3 end,
      function()
        if TypedName() then demo.Fail("keys typed with a panel open reached the name field") end
        zr.dbg.Screenshot("save/autoplay_menu") return 0.1
      end,
      function()
        if GetCurrentProfile() ~= RUN_NAME then demo.Fail("the new player is not current") end
        C(430, 590) return 1
      end,
    })
    demo.Autoplay(steps)
  elseif demo_run == "first" and demo_phase == "played" then
    -- The hall sees the phase: there the cheater uses the aids.
    demo_phase = "cheater"
    local shots = 0
    local function OnShot() shots = shots + 1 end
    zr.msg.Subscribe("Event_Level_ScreenshotSaved", OnShot)
    demo.Autoplay({
      function() demo.Type(CHEATER) return 0.3 end,
      function() C(170, 590) return 0.5 end,
      function()
        if GetCurrentProfile() ~= CHEATER then demo.Fail("the cheater is not current") end
        if demo.CountDone() ~= 0 then demo.Fail("the new cheater has another player's progress") end
        -- Typed into the name field, S and Tab are letters of a name, not aids.
        demo.Key(SCREENSHOT_KEY) demo.Type("s") demo.Key(9) demo.Type("\t") return 0.5
      end,
      function()
        zr.msg.Unsubscribe("Event_Level_ScreenshotSaved", OnShot)
        if shots > 0 then demo.Fail("an S typed into the name field saved the cheater's screenshot") end
        demo.Key(8) demo.Key(8) C(430, 590) return 1
      end,
    })
  elseif demo_run == "first" and demo_phase == "cheater" then
    demo_phase = "done"
    local steps = {
      function()
        if GetCurrentProfile() ~= CHEATER then demo.Fail("the cheater is not current back from the hall") end
        C(300, 590) return 0.5
      end,
      function()
        if HasName(CHEATER) then demo.Fail("the cheater was not deleted") end
        if GetCurrentProfile() ~= RUN_NAME then C(300, RowY(0, 1)) end
        return 0.3
      end,
    }
    Append(steps, ManyPlayersSteps())
    Append(steps, MarkupNamesSteps())
    Append(steps, {function() C(780, 540) return 1 end})
    demo.Autoplay(steps)
  elseif demo_run == "second" and demo_phase == "start" then
    demo_phase = "extras"
    local music = 0
    local steps = {
      function()
        if GetCurrentProfile() ~= RUN_NAME then C(300, RowY(0, #Names())) end
        return 0.3
      end,
      function()
        if math.abs(GetSoundVolume("soundtrack") - 0.5) > 0.001 then
          demo.Fail("the music volume set in the first run did not persist")
        end
        if demo.CountDone() ~= #demo.STEPS then
          local missing = {}
          for _, step in ipairs(demo.STEPS) do
            if not demo.IsDone(step) then missing[#missing + 1] = step end
          end
          demo.Fail("the saved progress did not come back: " .. demo.CountDone() .. " steps, without " ..
                    table.concat(missing, ", "))
        end
        -- The music muted a moment, so that the click of a row is heard on
        -- its own (demo_autoplay compares its start with its file).
        music = GetSoundVolume("soundtrack")
        SetSoundVolume("soundtrack", 0)
        return 1
      end,
      function() C(300, RowY(0, #Names())) return 1 end,
      function() SetSoundVolume("soundtrack", music) return 0.5 end,
      function() C(780, 470) return 0.5 end,
    }
    Append(steps, BlinkShots("guide"))
    Append(steps, ModalSteps(#Names()))
    demo.Autoplay(Append(steps, {
      function()
        if not BodyHas("The garden") then
          demo.Fail("the strategy guide was not shown")
        end
        C(582, 504) return 0.3
      end,
      function()
        if not BodyHas("(page 2 of 2)") then
          demo.Fail("Next did not turn the guide to its second page")
        end
        C(582, 504) return 0.3
      end,
      function()
        if menu.GuidePageCount() ~= 3 or not BodyHas("Click the chest") then
          demo.Fail("the guide did not reach its last page: " .. PanelText())
        end
        -- Enter turns the page too, round to the first.
        demo.Key(13) return 0.3
      end,
      function()
        if not BodyHas("Click the key") then
          demo.Fail("Enter did not turn the guide's last page to the first")
        end
        C(512, 594) return 0.3
      end,
      function() C(780, 400) return 1 end,
    }))
  elseif demo_run == "second" and demo_phase == "extras" then
    demo_phase = "played"
    demo.Autoplay({
      function() C(430, 590) return 1 end,
    })
  elseif demo_run == "second" then
    demo.Autoplay({
      function() C(780, 540) return 1 end,
    })
  end
end
