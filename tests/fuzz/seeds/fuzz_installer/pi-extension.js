// Written by Bellwick, which removes it again when its pi switch is turned off.
const tool = "/home/u/.bellwick/bin/bellwick-hook";
const agent = "pi";

export default function (pi) {
  const signal = async (event) => {
    try {
      await pi.exec(tool, [agent, event], { timeout: 5000 });
    } catch {}
  };
  pi.on("agent_end", () => signal("done"));
}
