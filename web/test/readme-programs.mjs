// web/test/readme-programs.mjs: the examples of the kelvara package's README that are whole
// programs (those that begin by importing the package), as the README writes them.
export function ReadmePrograms(readme) {
    return [...readme.matchAll(/```js\n(import [^\n]* from 'kelvara';\n[^]*?)```/g)].map((match) => match[1]);
}
