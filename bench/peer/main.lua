-- Bunnymark-style scene of bench/sprites for LOVE: one 256 x 256 atlas of
-- sixteen 64 x 64 alpha discs, N sprites scaled to 8 px around the cell's
-- centre, moved every frame, linear filtering, alpha blending. Prints the
-- count, the frames measured and the median and 99th-percentile frame time
-- after the warm-up, as bench/sprites does.
--
-- It holds at most two frames in flight, as our device does
-- (bench/peer_shared/peer.lua). LOVE alone keeps no bound on this driver; in
-- this scene its main thread is the slower side and few frames queue (a
-- glFinish after the last one takes milliseconds), but a faster machine or a
-- cheaper frame would let it run ahead and time only the submission.
--   love bench/peer N         LOVE's own main loop
--   love bench/peer N queued  the frames in flight unbounded, as LOVE has
--                             them by itself on this driver
package.path = love.filesystem.getSource() .. "/../peer_shared/?.lua;" .. package.path
local peer = require("peer")

local kWidth, kHeight = 1024, 768
local kCell, kPerRow = 64, 4
local kWarmUp, kMeasured, kBudget = 30, 300, 10.0

local count = tonumber(arg[2]) or 10000
local queued = arg[3] == "queued"
local image, quads, sprites = nil, {}, {}
local frames, last, measured, spent = 0, nil, {}, 0

local function random(state)
    state = (state * 1664525 + 1013904223) % 4294967296
    return state, math.floor(state / 256)
end

function love.load()
    local data = love.image.newImageData(kCell * kPerRow, kCell * kPerRow)
    local radius = kCell / 2 - 1
    data:mapPixel(function(x, y)
        local cell = math.floor(y / kCell) * kPerRow + math.floor(x / kCell)
        local dx = x % kCell + 0.5 - kCell / 2
        local dy = y % kCell + 0.5 - kCell / 2
        local coverage = math.min(math.max(radius - math.sqrt(dx * dx + dy * dy) + 0.5, 0), 1)
        return (64 + cell * 12) / 255, (255 - cell * 12) / 255, (128 + (cell % 4) * 32) / 255,
            math.floor(coverage * 255 + 0.5) / 255
    end)
    image = love.graphics.newImage(data)
    image:setFilter("linear", "linear")
    for i = 0, kPerRow * kPerRow - 1 do
        quads[i] = love.graphics.newQuad((i % kPerRow) * kCell, math.floor(i / kPerRow) * kCell, kCell, kCell,
            image:getDimensions())
    end
    local state, r = 12345
    for i = 0, count - 1 do
        local s = {frame = i % (kPerRow * kPerRow)}
        state, r = random(state); s.x = r % kWidth
        state, r = random(state); s.y = r % kHeight
        state, r = random(state); s.dx = r % 9 - 4
        state, r = random(state); s.dy = r % 9 - 4
        sprites[#sprites + 1] = s
    end
end

function love.update()
    local now = love.timer.getTime()
    if frames > kWarmUp then
        local ms = (now - last) * 1000
        measured[#measured + 1] = ms
        spent = spent + ms / 1000
    end
    last = now
    frames = frames + 1
    if #measured >= kMeasured or spent > kBudget then
        table.sort(measured)
        print(string.format("%8d %6d %9.2f %8.2f", count, #measured, peer.percentile(measured, 0.5),
            peer.percentile(measured, 0.99)))
        love.event.quit()
    end
    for _, s in ipairs(sprites) do
        s.x = s.x + s.dx
        s.y = s.y + s.dy
        if s.x < 0 or s.x > kWidth then s.dx = -s.dx end
        if s.y < 0 or s.y > kHeight then s.dy = -s.dy end
    end
end

function love.draw()
    local scale = 8 / kCell
    for _, s in ipairs(sprites) do
        love.graphics.draw(image, quads[s.frame], s.x, s.y, 0, scale, scale, kCell / 2, kCell / 2)
    end
end

if not queued then
    peer.boundFramesInFlight()
end
