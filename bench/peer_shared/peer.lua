-- What the LOVE peers of bench/ share: the frames in flight held to what our
-- device allows, and the percentile the benchmarks print.
--
-- On the offscreen driver a present swaps a pbuffer, which waits for
-- nothing, and LOVE keeps no bound on the frames in flight: llvmpipe queues
-- each frame's drawing and the loop runs ahead, by about 125 frames, before
-- it blocks. Frames measured then only time the submission, not the drawing.
-- A window's present would wait for the drawing too.
--
-- A peer loads this file with
--   package.path = love.filesystem.getSource() .. "/../peer_shared/?.lua;" .. package.path
--   local peer = require("peer")
-- as LOVE's own loader only reads inside the game's folder.
local peer = {}

-- As our device: at most this many frames drawn or being drawn.
local kInFlight = 2

-- From now on, after each present, wait until the frame kInFlight presents
-- back is drawn (a GL fence, through LuaJIT's FFI), then fence this one.
function peer.boundFramesInFlight()
    local ffi = require("ffi")
    ffi.cdef [[
        void* SDL_GL_GetProcAddress(const char* proc);
        typedef struct zr_sync* zr_GLsync;
        typedef zr_GLsync (*zr_FenceSync)(unsigned int condition, unsigned int flags);
        typedef unsigned int (*zr_ClientWaitSync)(zr_GLsync sync, unsigned int flags, uint64_t timeout);
        typedef void (*zr_DeleteSync)(zr_GLsync sync);
    ]]
    local function gl(name, type)
        local pointer = ffi.C.SDL_GL_GetProcAddress(name)
        assert(pointer ~= nil, name .. " is missing")
        return ffi.cast(type, pointer)
    end
    local kSyncGpuCommandsComplete, kSyncFlushCommandsBit, kTimeoutNs = 0x9117, 0x1, 1000000000ULL
    local fenceSync, clientWaitSync, deleteSync
    -- The fences of the frames still in flight, oldest first.
    local fences = {}
    local present = love.graphics.present
    love.graphics.present = function()
        present()
        -- The GL entry points are there only once the window's context is.
        if not fenceSync then
            fenceSync = gl("glFenceSync", "zr_FenceSync")
            clientWaitSync = gl("glClientWaitSync", "zr_ClientWaitSync")
            deleteSync = gl("glDeleteSync", "zr_DeleteSync")
        end
        if #fences >= kInFlight then
            local oldest = table.remove(fences, 1)
            clientWaitSync(oldest, kSyncFlushCommandsBit, kTimeoutNs)
            deleteSync(oldest)
        end
        fences[#fences + 1] = fenceSync(kSyncGpuCommandsComplete, 0)
    end
end

-- The value at fraction f of a sorted list, nearest rank, as bench/percentile.h has it.
function peer.percentile(sorted, f)
    return sorted[math.min(#sorted, math.floor(f * (#sorted - 1) + 0.5) + 1)]
end

return peer
