-- name=int_loading
-- The screen that covers a level while it starts and ends; the level shows
-- and fades it, this only gets it ready.
function public.Init()
end
