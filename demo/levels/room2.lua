-- name=room2
-- The garden, larger than the window: zoom with the wheel and drag to look
-- around. The chest flies to the task panel.

function public.Start()
  zr.obj.Attach("room2_scene", "za_level_internal")
  zr.mod.Load("assets/shared/demo")
  demo.BeginLevel(true)
  demo.SetTitle("room2_title")
  demo.hint_target = public.HintTarget
  PlayEnv("assets/sounds/ambience/wind", true, 1.0)
  if demo.IsDone("chest") then
    zr.obj.Set("room2_chest", {visible = false, input = false})
  end
  public.StartAutoplay()
end

function public.HintTarget()
  if not demo.IsDone("chest") then return "room2_chest" end
  return "room2_back"
end

function public.OnChest()
  if demo.IsDone("chest") then return end
  demo.Done("chest")
  PlaySfx("assets/sounds/sfx/pickup", false)
  zr.obj.Set("room2_chest", {input = false})
  zr.msg.Send("Command_Transporter_MoveObject", {obj_name = "room2_chest", toobj_name = "hud_task_chest_spot",
      type = Trans_SceneToTaskPanel, end_trig = "room2.OnChestArrived()"})
end

function public.OnChestArrived()
  zr.obj.Set("room2_chest", {visible = false})
  demo.ShowTasks()
  demo.Say(StringGet("room2_chest_done"))
end

function public.OnBack()
  SwitchLevel("assets/levels/room1", "room1.Start()")
end

function public.StartAutoplay()
  if not demo.IsAutoplay() then return end
  local function Wheel(value, times)
    for _ = 1, times do zr.dbg.FireInputEvent(400, 300, 7, 0, value) end
  end
  demo.Autoplay({
    function() Wheel(-1, 25) return 0.3 end,
    function() demo.Drag(300, 300, 500, 400) return 0.6 end,
    function() zr.dbg.Screenshot("save/autoplay_garden") return 0.1 end,
    function() Wheel(1, 40) return 0.6 end,
    function() demo.Click(280, 350) return 2.4 end,
    function()
      if not demo.IsDone("chest") then demo.Fail("the chest was not found") end
      demo.Click(70, 90) return 1
    end,
  })
end
