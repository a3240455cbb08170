// Written by Bellwick, which removes it again when its Kilo CLI switch is turned off.
import { spawn } from "node:child_process";

const tool = "/home/u/.bellwick/bin/bellwick-hook";

export const BellwickPlugin = async () => ({
  event: async ({ event }) => {
    if (event && event.type === "session.idle") spawn(tool, ["kilo", "done"], { detached: true, stdio: "ignore" }).unref();
  },
});
