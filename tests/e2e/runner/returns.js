console.log("line one");
console.log({ b: 2, a: [1, "x"] });
return { answer: 42, text: "ok" };
