-- Loads the test session and prints Dorv's eight parameter values, one line:
-- "PARAMS v1 ... v8".
local dir = assert(os.getenv("DORV_SESSION"))
assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no dummy backend")
assert(load_session(dir, "dorvtest"), "cannot load the session")
local dorv = Session:route_by_name("Drums"):nth_plugin(0)
if dorv:isnil() or dorv:name() ~= "Dorv" then
    print("FAIL: Dorv is missing from the loaded session")
    os.exit(1)
end
local line = "PARAMS"
for i = 0, 7 do
    line = line .. " " .. string.format("%.9g", ARDOUR.LuaAPI.get_processor_param(dorv, i, true))
end
print(line)
-- Let go of session objects first: Lua's collector must not free them after
-- the session (and its engine ports) are gone.
dorv = nil
collectgarbage()
close_session()
